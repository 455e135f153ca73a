#include "arithmeticscreen.h"
#include "board.h"
#include "controlarray.h"
#include "countingscreen.h"
#include "desktop.h"
#include "look.h"
#include "mainmenu.h"
#include "messagebox.h"
#include "pictures.h"
#include "quizscreen.h"
#include "startup.h"
#include "tablescreen.h"
#include "twips.h"
#include "windowframe.h"
#include "windownames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>

using desktop::WindowId;

namespace {

const QString kSplashName = QStringLiteral("^ {49}Kelvaro$");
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

// Whether the whole of the rectangle lies on the screen and off its panels.
bool onScreenWhole(const QRect &rect) {
    return desktop::workArea().contains(rect);
}

// How far the frame reaches beyond each edge of the screen's free area (the
// screen less its panels), "fits" when it lies whole in it.
QString overflow(const QRect &frame) {
    const QRect screen = desktop::workArea();
    QStringList cut;
    const auto add = [&](const char *edge, int pixels) {
        if (pixels > 0)
            cut << QStringLiteral("%1 %2").arg(QLatin1String(edge)).arg(pixels);
    };
    add("left", screen.left() - frame.left());
    add("right", frame.right() - screen.right());
    add("top", screen.top() - frame.top());
    add("bottom", frame.bottom() - screen.bottom());
    return cut.isEmpty() ? QStringLiteral("fits") : QStringLiteral("cut ") + cut.join(u", ");
}

// Whether the rectangle has dark pixels (text) in it: what a slot or a
// factor shows once a number is in it.
int darkPixels(const QRect &rect) {
    const QImage shot = desktop::grabRect(rect.intersected(desktop::screenGeometry()));
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    return dark;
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
    // right half of the title bar. A window larger than the screen keeps its
    // title bar at the top and its right edge at the screen's right instead.
    // Every window's frame is noted in the fit table.
    void checkFrameAndTitle(WindowId window, const QString &what);
    // Notes the window's frame, as the user sees it, in the fit table.
    QRect noteFit(WindowId window, const QString &what);
    // Whether the control (its place on the screen) can be reached; one that
    // cannot is noted in the fit table.
    bool reachable(const QRect &control, const QString &what);
    // Presses a button or two of the screen, drags a tile, and answers the
    // boxes and the dialog they open, all with the real mouse.
    void useControls(const QString &command, WindowId screen);
    // Waits for the box or dialog of that exact name over the screen, notes
    // its frame and presses the button (its place taken from the replica).
    void answerDialog(const QString &title, const QString &what, QWidget *replica,
                      QAbstractButton *button);
    // Leaves the screen by its back button, or by the keyboard (Tab to the
    // button and Space) when the button lies off the screen.
    void leaveScreen(WindowId screen, const QRect &backButton);
    // The sizes of the design on the screen: exact at a whole density; at 1.5
    // Qt rounds the window's place and size to device pixels, and the size
    // hints it gives the window manager upwards: up to four pixels more.
    bool sameOnScreen(QSize actual, QSize design) const;
    bool wholeScale() const { return scale_ == qRound(scale_); }

    QProcess program_;
    WindowId splash_ = 0;
    WindowId menu_ = 0;
    QElapsedTimer sinceSplash_;
    // From the start until the main menu follows the splash, every check races
    // the program's six-second timer: screenshots wait until it has fired.
    std::optional<desktop::TimedStretch> splashTime_;
    std::unique_ptr<MainMenu> replica_;
    qreal scale_ = 1;
    // Every window offers the desktop its icon at each of the program's
    // sizes, in device pixels (at double density up to the largest image).
    QList<QSize> iconSizes_;
    // One line for each window measured against the screen, and for each
    // control that lies beyond it; printed at the end.
    QStringList fitTable_;
    std::unique_ptr<desktop::Panel> panel_;
};

void TestShellE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    // A panel, when asked for, is there before the program starts, as on a desktop.
    panel_ = desktop::Panel::fromEnvironment();
    if (panel_)
        QVERIFY2(panel_->isReserved(), "the window manager leaves the panel's strip free");
    look::applyApplicationLook(*qApp);
    replica_ = std::make_unique<MainMenu>();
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
    QVERIFY(sameOnScreen(desktop::geometry(splash_).size(), QSize(501, 359)));
    QVERIFY(desktop::waitUntilDrawn(splash_, 3000));
    qInfo("splash drawn %lld ms after it was found", sinceSplash_.elapsed());
    checkFrameAndTitle(splash_, QStringLiteral("splash Form2"));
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
    menu_ = desktop::waitForWindow(kMenuName, startup::kSplashIntervalMs + 3000);
    const qint64 elapsed = sinceSplash_.elapsed();
    splashTime_.reset();
    QVERIFY(menu_);
    // The clock started when the splash was found, a moment after it came.
    QVERIFY2(elapsed > startup::kSplashIntervalMs - 400 &&
                 elapsed < startup::kSplashIntervalMs + 1000,
             qPrintable(QString::number(elapsed)));
    QVERIFY(desktop::waitForWindowGone(splash_, 2000));
    QCOMPARE(desktop::name(menu_), QString(64, u' ') + QStringLiteral("Kelvaro"));
    const int barHeight = replica_->menuBar()->height();
    QVERIFY(sameOnScreen(desktop::geometry(menu_).size(), QSize(723, 506 + barHeight)));
    QVERIFY(desktop::waitUntilDrawn(menu_, 3000));
    QCOMPARE(iconSizes(menu_), iconSizes_);
    checkFrameAndTitle(menu_, QStringLiteral("main menu Form1"));
    screenshotFrame(QStringLiteral("main-menu"), menu_);
    screenshot(QStringLiteral("main-menu"));
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("main-menu-window")), menu_);
}

void TestShellE2E::mainMenuCannotBeMovedOrClosed() {
    const QRect before = desktop::geometry(menu_);
    desktop::drag(before.center(), before.center() + QPoint(80, 50), true);
    // The title bar lies just above the client area.
    const QPoint title(std::max(before.left(), 0) + 150, before.top() - 12);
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
    QVERIFY(sameOnScreen(place.size(), clientSize));
    QVERIFY(desktop::waitUntilDrawn(screen, 3000));
    QCOMPARE(iconSizes(screen), iconSizes_);
    checkFrameAndTitle(screen, command);
    screenshotFrame(command, screen);
    screenshot(QStringLiteral("screen-") + command);

    // Neither the window manager's close nor moving it has any effect.
    desktop::key(QStringLiteral("alt+F4"));
    desktop::key(QStringLiteral("Escape"));
    const QPoint inside = place.intersected(desktop::workArea()).center();
    desktop::drag(inside, inside + QPoint(70, 40), true);
    const QPoint titleBar(std::max(place.left(), 0) + 150, place.top() - 12);
    desktop::drag(titleBar, titleBar + QPoint(70, 40), false);
    QTest::qWait(400);
    QVERIFY(desktop::exists(screen));
    QCOMPARE(desktop::geometry(screen).topLeft(), place.topLeft());
    QVERIFY(!offers(screen, "MOVE"));
    QVERIFY(!offers(screen, "CLOSE"));

    useControls(command, screen);
    if (QTest::currentTestFailed())
        return;
    leaveScreen(screen, QRect(place.topLeft() + onScreen(backButton.topLeft()),
                              onScreen(backButton.size())));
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
    QVERIFY(sameOnScreen(place.size(), QSize(529, 443)));
    QVERIFY(desktop::waitUntilDrawn(readMe, 3000));
    QCOMPARE(iconSizes(readMe), iconSizes_);
    QCOMPARE(desktop::name(readMe), title);
    checkFrameAndTitle(readMe, QStringLiteral("redme Form6"));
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
    QVERIFY2(onScreenWhole(noteFit(box, QStringLiteral("exit confirmation"))),
             qPrintable(fitTable_.constLast()));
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
    const QRect screen = desktop::screenGeometry();
    const QRect free = desktop::workArea();
    qInfo("fit on a screen of %dx%d (free %dx%d at %d,%d) at %gx density:\n  %s", screen.width(),
          screen.height(), free.width(), free.height(), free.x(), free.y(), scale_,
          qPrintable(fitTable_.join(QStringLiteral("\n  "))));
    desktop::stopProcess(program_);
}

QRect TestShellE2E::noteFit(WindowId window, const QString &what) {
    const QRect frame = desktop::visibleFrame(window);
    fitTable_ << QStringLiteral("%1: %2x%3 at %4,%5: %6")
                     .arg(what)
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(overflow(frame));
    qInfo("%s", qPrintable(fitTable_.constLast()));
    return frame;
}

void TestShellE2E::checkFrameAndTitle(WindowId window, const QString &what) {
    const QRect frame = noteFit(window, what);
    const QRect screen = desktop::workArea();
    const QString fit = fitTable_.constLast();
    QVERIFY2(frame.height() > desktop::geometry(window).height(), "the window has a title bar");
    const bool fits = frame.width() <= screen.width() && frame.height() <= screen.height();
    // The frame is placed in logical pixels: at 1.5 its place is rounded once
    // more, and its size may be a few pixels more than Qt reckoned with.
    const int slack = wholeScale() ? 2 : 4;
    if (!fits) {
        // Too large for the screen: the start of a right-to-left window, its
        // title bar and top right, stays in view.
        if (frame.height() > screen.height())
            QVERIFY2(qAbs(frame.top() - screen.top()) <= slack, qPrintable(fit));
        if (frame.width() > screen.width())
            QVERIFY2(qAbs(frame.right() - screen.right()) <= slack, qPrintable(fit));
        QVERIFY2(frame.top() >= screen.top(), qPrintable(fit));
        return;
    }
    const QPoint offCentre = frame.center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= slack && qAbs(offCentre.y()) <= slack, qPrintable(fit));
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

bool TestShellE2E::reachable(const QRect &control, const QString &what) {
    if (onScreenWhole(control))
        return true;
    fitTable_ << QStringLiteral("  out of reach: %1 at %2,%3 %4x%5")
                     .arg(what)
                     .arg(control.x())
                     .arg(control.y())
                     .arg(control.width())
                     .arg(control.height());
    qInfo("%s", qPrintable(fitTable_.constLast()));
    return false;
}

bool TestShellE2E::sameOnScreen(QSize actual, QSize design) const {
    const QSizeF exact = QSizeF(design) * scale_;
    const qreal slack = wholeScale() ? 0 : 4;
    const bool same = qAbs(actual.width() - exact.width()) <= slack &&
                      qAbs(actual.height() - exact.height()) <= slack;
    if (!same)
        qWarning() << "on the screen" << actual << "for the design's" << design << "at" << scale_;
    return same;
}

void TestShellE2E::answerDialog(const QString &title, const QString &what, QWidget *replica,
                                QAbstractButton *button) {
    const WindowId dialog = desktop::waitForWindow(desktop::exactName(title), 5000);
    QVERIFY2(dialog, qPrintable(what));
    QVERIFY(desktop::waitUntilDrawn(dialog, 3000));
    // Boxes and dialogs are smaller than any screen: they lie whole on it,
    // even over a screen that does not fit.
    const QRect frame = noteFit(dialog, what);
    QVERIFY2(onScreenWhole(frame), qPrintable(fitTable_.constLast()));
    screenshot(QStringLiteral("dialog-") + replica->objectName());
    // The replica takes the real one's size, so that its buttons lie as the
    // real ones do.
    replica->resize(desktop::geometry(dialog).size() / scale_);
    replica->show();
    const QRect place = desktop::screenRect(dialog, button);
    QVERIFY(reachable(place, what + QStringLiteral(" button")));
    desktop::click(place.center());
    QVERIFY2(desktop::waitForWindowGone(dialog, 3000), qPrintable(what));
}

void TestShellE2E::useControls(const QString &command, WindowId screen) {
    const bool fits = onScreenWhole(desktop::visibleFrame(screen));
    // Presses the control when it can be reached; on a screen that fits,
    // every control must be.
    const auto press = [&](QWidget *replica, const char *name) {
        auto *control = replica->findChild<QWidget *>(QLatin1String(name));
        if (!control)
            qFatal("the replica has no control %s", name);
        const QRect place = desktop::screenRect(screen, control);
        if (!reachable(place, command + u' ' + QLatin1String(name))) {
            if (fits)
                QTest::qFail("a control of a screen that fits lies off the screen", __FILE__,
                             __LINE__);
            return false;
        }
        desktop::click(place.center());
        return true;
    };

    if (command == QLatin1String("tarb")) {
        // Table 1, and tile 1 dropped on the first row's answer: it stays.
        TableScreen replica(nullptr);
        const auto tile = controlName(QStringLiteral("Label2"), board::tileOfNumber(1));
        const auto slot = controlName(QStringLiteral("Label2"), board::slotOfRow(1));
        const QRect from = desktop::screenRect(screen, replica.findChild<QWidget *>(tile));
        const QRect to = desktop::screenRect(screen, replica.findChild<QWidget *>(slot));
        if (!press(&replica, "Option1") || !reachable(from, QStringLiteral("tarb tile 1")) ||
            !reachable(to, QStringLiteral("tarb slot of row 1")))
            return;
        const int empty = darkPixels(to);
        desktop::drag(from.center(), to.center(), false);
        const int least = int(30 * scale_ * scale_);
        QTRY_VERIFY2_WITH_TIMEOUT(darkPixels(to) > empty + least, "the tile's number in the slot",
                                  3000);
        screenshot(QStringLiteral("used-tarb"));
    } else if (command == QLatin1String("tarh")) {
        // Start with no operation chosen asks for one.
        ArithmeticScreen replica(nullptr);
        if (!press(&replica, "Command2"))
            return;
        const auto box =
            makeMessageBox(nullptr, QStringLiteral("اختار إحدى العمليات الحسابية"),
                           QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::NoButton);
        box->setObjectName(QStringLiteral("tarh-operation"));
        answerDialog(QStringLiteral("Kelvaro"), QStringLiteral("tarh box"), box.get(),
                     box->button(QMessageBox::Ok));
    } else if (command == QLatin1String("arkam")) {
        // Start with empty boxes is refused in a box; the picture button opens
        // the file dialog, and its cancel names no picture.
        CountingScreen replica(nullptr);
        if (press(&replica, "Command1")) {
            const auto error =
                makeMessageBox(nullptr, CountingScreen::kEnterStart, QMessageBox::Critical,
                               QMessageBox::Ok, QMessageBox::NoButton, CountingScreen::kErrorTitle);
            error->setObjectName(QStringLiteral("arkam-error"));
            answerDialog(CountingScreen::kErrorTitle, QStringLiteral("arkam error box"),
                         error.get(), error->button(QMessageBox::Ok));
        }
        if (QTest::currentTestFailed() || !press(&replica, "Command2"))
            return;
        QFileDialog files(nullptr, CountingScreen::kPictureDialogTitle);
        files.setObjectName(QStringLiteral("arkam-files"));
        files.setOption(QFileDialog::HideNameFilterDetails);
        files.setLabelText(QFileDialog::Accept, QStringLiteral("فتح"));
        files.setLabelText(QFileDialog::Reject, QStringLiteral("إلغاء"));
        auto *buttons = files.findChild<QDialogButtonBox *>();
        answerDialog(CountingScreen::kPictureDialogTitle, QStringLiteral("arkam file dialog"),
                     &files, buttons->button(QDialogButtonBox::Cancel));
        if (QTest::currentTestFailed())
            return;
        const auto warning =
            makeMessageBox(nullptr, CountingScreen::kNotAPictureName, QMessageBox::Warning,
                           QMessageBox::Ok, QMessageBox::NoButton);
        warning->setObjectName(QStringLiteral("arkam-warning"));
        answerDialog(QStringLiteral("Kelvaro"), QStringLiteral("arkam warning box"), warning.get(),
                     warning->button(QMessageBox::Ok));
    } else if (command == QLatin1String("aktbar")) {
        // The shuffle button sets the first row's factors.
        QuizScreen replica(nullptr);
        const QRect factor =
            desktop::screenRect(screen, replica.findChild<QWidget *>(QStringLiteral("Label3")));
        if (!reachable(factor, QStringLiteral("aktbar first factor")))
            return;
        const int empty = darkPixels(factor);
        if (!press(&replica, "Command1"))
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(darkPixels(factor) > empty + int(20 * scale_ * scale_),
                                  "a factor shown after the shuffle", 4000);
        screenshot(QStringLiteral("used-aktbar"));
    }
}

void TestShellE2E::leaveScreen(WindowId screen, const QRect &backButton) {
    if (reachable(backButton, QStringLiteral("back button"))) {
        desktop::click(backButton.center());
        return;
    }
    QVERIFY2(!onScreenWhole(desktop::visibleFrame(screen)),
             "the back button of a screen that fits lies off the screen");
    // The keyboard reaches the button: Tab through the controls, Space on
    // each (a box or the file dialog that one of them opens is closed).
    for (int round = 0; round < 40 && desktop::exists(screen); ++round) {
        const WindowId active = desktop::activeWindow();
        if (active && active != screen && active != menu_) {
            desktop::key(QStringLiteral("Escape"));
        } else {
            desktop::key(QStringLiteral("Tab"));
            desktop::key(QStringLiteral("space"));
        }
        QTest::qWait(250);
    }
    fitTable_ << QStringLiteral("  left by the keyboard (Tab, Space)");
}

QPoint TestShellE2E::menuCommandPoint(const char *command) const {
    QMenuBar *bar = replica_->menuBar();
    auto *action = replica_->findChild<QAction *>(QLatin1String(command));
    return desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center());
}

QPoint TestShellE2E::messageButtonPoint(WindowId box, QMessageBox::StandardButton button) const {
    const auto replicaBox = makeMessageBox(nullptr, MainMenu::kExitQuestion, QMessageBox::Question,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    replicaBox->show();
    const QRect real = desktop::geometry(box);
    if (real.size() != onScreen(replicaBox->size()))
        qWarning() << "message box size" << real.size() << "replica" << replicaBox->size();
    return desktop::screenCenter(box, replicaBox->button(button));
}

QTEST_MAIN(TestShellE2E)
#include "test_shell_e2e.moc"
