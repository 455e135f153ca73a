/*
 * Checks platformchoice::platformToRequest against a table whose rows hold a session environment,
 * the command-line arguments and the platform string to expect. The data function fills the table;
 * the test function turns a row into a QProcessEnvironment and an argument list and compares the
 * result. The rows fall into three groups: sessions that point to Wayland and also have a DISPLAY,
 * sessions that lack one of the two, and sessions where the user has already chosen.
 */
#include "platformchoice.h"

#include <QTest>

// Which platform the program asks Qt for, from the session's environment and
// the command line.
class TestPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    void platformToRequest_data();
    void platformToRequest();
};

void TestPlatformChoice::platformToRequest_data() {
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE
    QTest::addColumn<QStringList>("arguments");   // after the program's name
    QTest::addColumn<QByteArray>("expected");

    // Qt tries the platforms of such a list from left to right, so X11 comes first and Wayland is
    // the fallback.
    const QByteArray x11 = "xcb;wayland";
    const QByteArray qtsOwn; // nothing asked: Qt chooses

    QTest::newRow("Wayland and XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << QStringList{} << x11;
    QTest::newRow("GNOME on Wayland")
        << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{} << x11;
    QTest::newRow("Wayland session named, its socket not")
        << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"} << QStringList{} << x11;
    QTest::newRow("empty QT_QPA_PLATFORM is no choice")
        << QStringList{"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{} << x11;
    // The bare word wayland counts for nothing here, as no -platform stands before it.
    QTest::newRow("arguments that name no platform")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{"-style", "fusion", "wayland"} << x11;

    QTest::newRow("only Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{}
                                  << qtsOwn;
    QTest::newRow("only a Wayland session")
        << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"} << QStringList{}
        << qtsOwn;
    QTest::newRow("empty DISPLAY beside Wayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY="} << QStringList{} << qtsOwn;
    QTest::newRow("only X11") << QStringList{"DISPLAY=:0"} << QStringList{} << qtsOwn;
    QTest::newRow("X11 session") << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"}
                                 << QStringList{} << qtsOwn;
    QTest::newRow("no display") << QStringList{} << QStringList{} << qtsOwn;

    QTest::newRow("user chose Wayland")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{} << qtsOwn;
    QTest::newRow("user chose off-screen")
        << QStringList{"QT_QPA_PLATFORM=offscreen", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QStringList{} << qtsOwn;
    QTest::newRow("-platform argument") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
                                        << QStringList{"-platform", "wayland"} << qtsOwn;
    // Without its arguments this session would get the list, as the row with DISPLAY=:1 above
    // does, so the result rests on --platform alone.
    QTest::newRow("--platform argument after others")
        << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:0"}
        << QStringList{"-reverse", "--platform", "wayland"} << qtsOwn;
}

void TestPlatformChoice::platformToRequest() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QProcessEnvironment session(QProcessEnvironment::InheritFromParent);
    session.clear();
    for (const QString &entry : environment) {
        // The split is at the first equals sign, so "DISPLAY=" yields the name DISPLAY with an
        // empty value: the variable is set, which differs from leaving it out.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        session.insert(entry.left(equals), entry.mid(equals + 1));
    }
    // The program's name goes in front, as in QCoreApplication::arguments(), so the row's own
    // arguments begin at index 1.
    QCOMPARE(platformchoice::platformToRequest(session, QStringList{"kelvaro"} + arguments),
             expected);
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "test_platformchoice.moc"
