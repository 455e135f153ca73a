#include "desktop.h"
#include "look.h"
#include "mainmenu.h"
#include "messagebox.h"
#include "programmenu.h"
#include "windownames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

// The program on a Wayland desktop that runs XWayland beside it
// (weston-session.sh), started as a user starts it, with no platform chosen:
// it must take the X11 platform, where its windows keep their place and
// caption, and be worked there from its menu to the confirmed exit.
class TestWestonE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menuOnXWaylandCentredWithCaption();
    void screenOpensAndCloses();
    void exitConfirmed();
    void cleanupTestCase();

private:
    QProcess program_;
    desktop::WindowId menu_ = 0;
    MainMenu replica_;
};

void TestWestonE2E::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "no Wayland desktop");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no XWayland beside it");
    look::applyApplicationLook(*qApp);
    replica_.show();
}

void TestWestonE2E::menuOnXWaylandCentredWithCaption() {
    QString failure;
    // The window is looked for on the X display: it is there only when the
    // program took the X11 platform.
    menu_ = startProgramWithMenu(program_, 5000, &failure);
    QVERIFY2(menu_, qPrintable(failure));
    QCOMPARE(desktop::name(menu_), QString(64, u' ') + QStringLiteral("Kelvaro"));

    const QRect screen = desktop::screenGeometry();
    const QRect frame = desktop::frameGeometry(menu_);
    qInfo("menu: frame %dx%d at %d,%d, client at %d,%d, screen %dx%d", frame.width(),
          frame.height(), frame.x(), frame.y(), desktop::geometry(menu_).x(),
          desktop::geometry(menu_).y(), screen.width(), screen.height());
    // Centred by its frame, to the pixel that an odd difference leaves.
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1 &&
                 qAbs(frame.center().y() - screen.center().y()) <= 1,
             "the main menu must stand at the centre of the screen");
    desktop::screenshot(QStringLiteral("weston-xwayland-menu"));
}

void TestWestonE2E::screenOpensAndCloses() {
    QVERIFY(menu_);
    QVERIFY(clickMenuCommand(menu_, replica_, 1, QStringLiteral("redme")));
    const desktop::WindowId readMe = desktop::waitForWindow(
        QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {42}اقرأنـــــــي  $"), 5000);
    QVERIFY2(readMe, "the read-me screen did not open");
    QCOMPARE(desktop::transientFor(readMe), menu_);
    QVERIFY(desktop::waitUntilDrawn(readMe, 3000));
    desktop::screenshot(QStringLiteral("weston-xwayland-readme"));
    desktop::key(QStringLiteral("Escape"));
    QVERIFY2(desktop::waitForWindowGone(readMe, 3000), "the read-me screen did not close");
    QVERIFY(desktop::exists(menu_));
}

void TestWestonE2E::exitConfirmed() {
    QVERIFY(menu_);
    QVERIFY(clickMenuCommand(menu_, replica_, 1, QStringLiteral("end")));
    const desktop::WindowId box = desktop::waitForWindow(QStringLiteral("^Kelvaro$"), 5000);
    QVERIFY2(box, "no exit confirmation came");
    QVERIFY(desktop::waitUntilDrawn(box, 3000));
    const auto replicaBox = makeMessageBox(nullptr, MainMenu::kExitQuestion, QMessageBox::Question,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    replicaBox->show();
    desktop::click(desktop::screenCenter(box, replicaBox->button(QMessageBox::Yes)));
    QVERIFY2(program_.waitForFinished(5000), "the program did not end on Yes");
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
}

void TestWestonE2E::cleanupTestCase() {
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished();
    }
    desktop::finishScreenshots();
}

QTEST_MAIN(TestWestonE2E)
#include "test_weston_e2e.moc"
