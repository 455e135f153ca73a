#include "desktop.h"
#include "form1.h"
#include "look.h"
#include "messagebox.h"
#include "pictures.h"
#include "twips.h"
#include "windowframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>

using desktop::WindowId;

namespace {

const QString kSplashName = QStringLiteral("^ {49}Kelvaro$");
const QString kMenuName = QStringLiteral("^ {64}Kelvaro$");
const QString kBoxName = QStringLiteral("^Kelvaro$");
// Arabic titles begin with a left-to-right mark, so that their leading blanks
// stand at their left as in the Latin ones.
const QString kMark = QString(QChar(0x200E));

// What the window manager lets the user do with the window (it follows the
// window's Motif hints): whether it offers moving and closing.
bool offers(WindowId window, const char *action) {
    return desktop::atomNames(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
        .contains(QLatin1String("_NET_WM_ACTION_") + QLatin1String(action));
}

} // namespace

// Drives the built program on a real X display with a window manager, with real
// pointer and key events, from start-up to the confirmed exit. Run with
// QT_SCALE_FACTOR=2 it does the same on a screen of double density: the
// program and the replica below both take the factor from the environment.
class TestShellE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splashShowsFirst();
    void splashCannotBeSkippedButCanBeMoved();
    void mainMenuFollowsAfterSixSeconds();
    void mainMenuCannotBeMovedOrClosed();
    void exerciseScreensOpenAndGoBack_data();
    void exerciseScreensOpenAndGoBack();
    void readMeBlocksTheMenuUntilClosed();
    void exitAnsweredNo();
    void exitAnsweredYes();
    void cleanupTestCase();

private:
    // Where a menu command lies on the screen, measured on an identical main
    // menu built off-screen with the same fonts and style.
    QPoint menuCommandPoint(const char *command) const;
    QPoint messageButtonPoint(WindowId box, QMessageBox::StandardButton button) const;
    // Sizes and places of the design, in the screen's device pixels.
    QSize onScreen(QSize size) const { return size * scale_; }
    QPoint onScreen(QPoint point) const { return point * scale_; }
    // Screenshots at double density are kept beside those at single density.
    // The sizes of the window's icon images, each once: at double density Qt
    // offers the largest image twice (for its two largest sizes).
    static QList<QSize> iconSizes(WindowId window) {
        QList<QSize> distinct;
        for (const QSize size : desktop::iconSizes(window))
            if (!distinct.contains(size))
                distinct.append(size);
        return distinct;
    }
    static void screenshot(const QString &name) { desktop::screenshot(desktop::densityName(name)); }
    // The window alone with its frame, for the pictures of the documentation.
    static void screenshotFrame(const QString &name, WindowId window) {
        desktop::screenshotFrame(desktop::densityName(QStringLiteral("frame-") + name), window);
    }
    // The window as a whole, title bar included, stands in the middle of the
    // screen, and its caption's leading blanks push the title's text into the
    // right half of the title bar.
    void checkFrameAndTitle(WindowId window) const;

    QProcess program_;
    WindowId splash_ = 0;
    WindowId menu_ = 0;
    QElapsedTimer sinceSplash_;
    // From the start until the main menu follows the splash, every check races
    // the program's six-second timer: screenshots wait until it has fired.
    std::optional<desktop::TimedStretch> splashTime_;
    std::unique_ptr<Form1> replica_;
    qreal scale_ = 1;
    // Every window offers the desktop its icon at each of the program's
    // sizes, in device pixels (at double density up to the largest image).
    QList<QSize> iconSizes_;
};

void TestShellE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    replica_ = std::make_unique<Form1>();
    replica_->show();
    scale_ = replica_->devicePixelRatioF();
    for (const int size : pictures::kIconSizes) {
        const int pixels = std::min(qRound(size * scale_), 256);
        if (!iconSizes_.contains(QSize(pixels, pixels)))
            iconSizes_.append(QSize(pixels, pixels));
    }

    splashTime_.emplace();
    program_.setProcessEnvironment(desktop::programEnvironment());
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro"), {});
    QVERIFY(program_.waitForStarted());
}

// Until the main menu comes, the checks are ordered by what must be seen first,
// and each is quick: the splash is gone six seconds after it came.
void TestShellE2E::splashShowsFirst() {
    splash_ = desktop::waitForWindow(kSplashName, 10000);
    sinceSplash_.start();
    QVERIFY(splash_);
    QVERIFY(desktop::windowsNamed(kMenuName).isEmpty());
    QCOMPARE(desktop::name(splash_), QString(49, u' ') + QStringLiteral("Kelvaro"));
    QCOMPARE(desktop::geometry(splash_).size(), onScreen(QSize(501, 359)));
    QVERIFY(desktop::waitUntilDrawn(splash_, 3000));
    qInfo("splash drawn %lld ms after it was found", sinceSplash_.elapsed());
    checkFrameAndTitle(splash_);
    screenshotFrame(QStringLiteral("splash"), splash_);
    screenshot(QStringLiteral("splash"));
    // The program sets the icon once the splash is on its way.
    QTRY_COMPARE_WITH_TIMEOUT(iconSizes(splash_), iconSizes_, 3000);
    qInfo("splash checked %lld ms after it was found", sinceSplash_.elapsed());
}

void TestShellE2E::splashCannotBeSkippedButCanBeMoved() {
    const QRect before = desktop::geometry(splash_);
    desktop::click(before.center());
    desktop::key(QStringLiteral("alt+F4"));
    desktop::key(QStringLiteral("Escape"));
    QTest::qWait(300);
    QVERIFY(desktop::exists(splash_));
    QVERIFY(desktop::windowsNamed(kMenuName).isEmpty());
    QVERIFY(!offers(splash_, "CLOSE"));
    QVERIFY(offers(splash_, "MOVE"));

    // Unlike every other window, the splash may be moved by its title bar.
    const QPoint title(before.left() + 100, before.top() - 12);
    desktop::drag(title, title + QPoint(60, 40), false);
    QTRY_VERIFY_WITH_TIMEOUT(desktop::geometry(splash_).topLeft() != before.topLeft(), 2000);
    qInfo("splash moved %lld ms after it was found", sinceSplash_.elapsed());
}

void TestShellE2E::mainMenuFollowsAfterSixSeconds() {
    menu_ = desktop::waitForWindow(kMenuName, 9000);
    const qint64 elapsed = sinceSplash_.elapsed();
    splashTime_.reset();
    QVERIFY(menu_);
    QVERIFY2(elapsed > 5600 && elapsed < 7000, qPrintable(QString::number(elapsed)));
    QVERIFY(desktop::waitForWindowGone(splash_, 2000));
    QCOMPARE(desktop::name(menu_), QString(64, u' ') + QStringLiteral("Kelvaro"));
    const int barHeight = replica_->menuBar()->height();
    QCOMPARE(desktop::geometry(menu_).size(), onScreen(QSize(723, 506 + barHeight)));
    QVERIFY(desktop::waitUntilDrawn(menu_, 3000));
    QCOMPARE(iconSizes(menu_), iconSizes_);
    checkFrameAndTitle(menu_);
    screenshotFrame(QStringLiteral("main-menu"), menu_);
    screenshot(QStringLiteral("main-menu"));
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("main-menu-window")), menu_);
}

void TestShellE2E::mainMenuCannotBeMovedOrClosed() {
    const QRect before = desktop::geometry(menu_);
    desktop::drag(before.center(), before.center() + QPoint(80, 50), true);
    // The title bar lies just above the client area.
    const QPoint title(before.left() + 150, before.top() - 12);
    desktop::drag(title, title + QPoint(80, 50), false);
    desktop::click(before.center());
    desktop::key(QStringLiteral("alt+F4"));
    QTest::qWait(400);
    QVERIFY(desktop::exists(menu_));
    QCOMPARE(desktop::geometry(menu_).topLeft(), before.topLeft());
    QVERIFY(!offers(menu_, "MOVE"));
    QVERIFY(!offers(menu_, "CLOSE"));
}

void TestShellE2E::exerciseScreensOpenAndGoBack_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QRect>("backButton");
    QTest::addRow("counting") << "arkam"
                              << kMark + QString(81, u' ') + QStringLiteral("تعلم الأعداد")
                              << twipsSize(12000, 9270) << twipsRect(600, 7920, 1575, 855);
    QTest::addRow("arithmetic") << "tarh"
                                << kMark + QString(89, u' ') +
                                       QStringLiteral("الـــجــمـــع والــــطــــرح")
                                << twipsSize(12465, 8880) << twipsRect(8160, 7560, 1695, 855);
    QTest::addRow("multiplication")
        << "tarb" << kMark + QString(90, u' ') + QStringLiteral("جـــــدول الـــضـــرب")
        << twipsSize(12435, 9690) << twipsRect(9480, 8760, 1335, 735);
    QTest::addRow("test") << "aktbar"
                          << kMark + QString(69, u' ') + QStringLiteral("اختبار على جدول الضرب")
                          << twipsSize(12435, 9240) << twipsRect(8640, 8040, 1575, 855);
}

void TestShellE2E::exerciseScreensOpenAndGoBack() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QSize, clientSize);
    QFETCH(QRect, backButton);

    desktop::click(menuCommandPoint(qPrintable(command)));
    const WindowId screen =
        desktop::waitForWindow(QLatin1Char('^') + title + QLatin1Char('$'), 5000);
    QVERIFY(screen);
    QCOMPARE(desktop::name(screen), title);
    QCOMPARE(desktop::transientFor(screen), menu_);
    const QRect place = desktop::geometry(screen);
    QCOMPARE(place.size(), onScreen(clientSize));
    QVERIFY(desktop::waitUntilDrawn(screen, 3000));
    QCOMPARE(iconSizes(screen), iconSizes_);
    checkFrameAndTitle(screen);
    screenshotFrame(command, screen);
    screenshot(QStringLiteral("screen-") + command);

    // Neither the window manager's close nor moving it has any effect.
    desktop::key(QStringLiteral("alt+F4"));
    desktop::key(QStringLiteral("Escape"));
    desktop::drag(place.center(), place.center() + QPoint(70, 40), true);
    const QPoint titleBar(place.left() + 150, place.top() - 12);
    desktop::drag(titleBar, titleBar + QPoint(70, 40), false);
    QTest::qWait(400);
    QVERIFY(desktop::exists(screen));
    QCOMPARE(desktop::geometry(screen).topLeft(), place.topLeft());
    QVERIFY(!offers(screen, "MOVE"));
    QVERIFY(!offers(screen, "CLOSE"));

    desktop::click(place.topLeft() + onScreen(backButton.center()));
    QVERIFY(desktop::waitForWindowGone(screen, 3000));
    QVERIFY(desktop::exists(menu_));
}

void TestShellE2E::readMeBlocksTheMenuUntilClosed() {
    desktop::click(menuCommandPoint("redme"));
    const QString title =
        kMark + QString(42, u' ') + QStringLiteral("اقرأنـــــــي") + QString(2, u' ');
    const WindowId readMe =
        desktop::waitForWindow(QLatin1Char('^') + title + QLatin1Char('$'), 5000);
    QVERIFY(readMe);
    QCOMPARE(desktop::transientFor(readMe), menu_);
    const QRect place = desktop::geometry(readMe);
    QCOMPARE(place.size(), onScreen(QSize(529, 443)));
    QVERIFY(desktop::waitUntilDrawn(readMe, 3000));
    QCOMPARE(iconSizes(readMe), iconSizes_);
    QCOMPARE(desktop::name(readMe), title);
    checkFrameAndTitle(readMe);
    screenshotFrame(QStringLiteral("redme"), readMe);
    screenshot(QStringLiteral("screen-redme"));

    // The menu stays visible beside the narrower read-me screen but takes no clicks.
    const QPoint other = menuCommandPoint("arkam");
    QVERIFY2(other.x() > place.right() + 12, "the menu command must be uncovered");
    desktop::click(other);
    QTest::qWait(700);
    QVERIFY(desktop::windowsNamed(QStringLiteral("تعلم الأعداد$")).isEmpty());
    QVERIFY(desktop::exists(readMe));

    // The window manager's close (what the title bar's close button asks for).
    QVERIFY(offers(readMe, "CLOSE"));
    desktop::key(QStringLiteral("alt+F4"));
    QVERIFY(desktop::waitForWindowGone(readMe, 3000));
}

void TestShellE2E::exitAnsweredNo() {
    const QRect before = desktop::geometry(menu_);
    desktop::click(menuCommandPoint("end"));
    const WindowId box = desktop::waitForWindow(kBoxName, 5000);
    QVERIFY(box);
    QCOMPARE(desktop::transientFor(box), menu_);
    QVERIFY(desktop::waitUntilDrawn(box, 3000));
    screenshot(QStringLiteral("exit-confirmation"));
    desktop::click(messageButtonPoint(box, QMessageBox::No));
    QVERIFY(desktop::waitForWindowGone(box, 3000));
    QTest::qWait(300);
    QVERIFY(desktop::exists(menu_));
    QCOMPARE(desktop::geometry(menu_), before);
    QCOMPARE(program_.state(), QProcess::Running);
}

void TestShellE2E::exitAnsweredYes() {
    desktop::click(menuCommandPoint("end"));
    const WindowId box = desktop::waitForWindow(kBoxName, 5000);
    QVERIFY(box);
    desktop::click(messageButtonPoint(box, QMessageBox::Yes));
    QVERIFY(program_.waitForFinished(5000));
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
    QVERIFY(desktop::windowsNamed(kMenuName).isEmpty());
}

void TestShellE2E::cleanupTestCase() {
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished();
    }
}

void TestShellE2E::checkFrameAndTitle(WindowId window) const {
    const QRect frame = desktop::visibleFrame(window);
    const QRect screen = desktop::screenGeometry();
    QVERIFY2(frame.height() > desktop::geometry(window).height(), "the window has a title bar");
    const QPoint offCentre = frame.center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    const desktop::Span text = desktop::titleTextSpan(window);
    QVERIFY2(!text.isEmpty(), "the title's text is drawn");
    QVERIFY2(
        text.left > frame.center().x(),
        qPrintable(QStringLiteral("title text drawn from %1 to %2 in a title bar from %3 to %4")
                       .arg(text.left)
                       .arg(text.right)
                       .arg(frame.left())
                       .arg(frame.right())));
}

QPoint TestShellE2E::menuCommandPoint(const char *command) const {
    QMenuBar *bar = replica_->menuBar();
    auto *action = replica_->findChild<QAction *>(QLatin1String(command));
    return desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center());
}

QPoint TestShellE2E::messageButtonPoint(WindowId box, QMessageBox::StandardButton button) const {
    const auto replicaBox = makeMessageBox(nullptr, Form1::kExitQuestion, QMessageBox::Question,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    replicaBox->show();
    const QRect real = desktop::geometry(box);
    if (real.size() != onScreen(replicaBox->size()))
        qWarning() << "message box size" << real.size() << "replica" << replicaBox->size();
    return desktop::screenCenter(box, replicaBox->button(button));
}

QTEST_MAIN(TestShellE2E)
#include "test_shell_e2e.moc"
