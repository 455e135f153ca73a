#include "desktop.h"
#include "look.h"
#include "mainmenu.h"
#include "messagebox.h"
#include "programmenu.h"
#include "windowframe.h"
#include "windownames.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// The window as the user sees it, frame and title bar included. Weston's X
// window manager announces no frame (_NET_FRAME_EXTENTS): its frame is read
// from what it paints in its frame window, the borders and title bar inside a
// soft black shadow, which leaves the test display's black desktop black.
QRect drawnFrame(desktop::WindowId window) {
    if (!desktop::frameExtents(window).isNull())
        return desktop::visibleFrame(window);
    const desktop::WindowId frame = desktop::frameOf(window);
    const QRect at = desktop::geometry(frame);
    const QImage shot = desktop::grab(frame);
    if (frame == window || shot.size() != at.size())
        return desktop::geometry(window);
    QRect painted;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) > 60)
                painted |= QRect(x, y, 1, 1);
        }
    }
    return painted.translated(at.topLeft());
}

} // namespace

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
    std::unique_ptr<MainMenu> replica_; // aims the clicks at the menu's commands
    QPoint commandPoint(const char *command) const;
};

void TestWestonE2E::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "no Wayland desktop");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no XWayland beside it");
    look::applyApplicationLook(*qApp);
    replica_ = std::make_unique<MainMenu>();
    replica_->show();
}

void TestWestonE2E::menuOnXWaylandCentredWithCaption() {
    QString failure;
    // The window is looked for on the X display: it is there only when the
    // program took the X11 platform.
    menu_ = startProgramWithMenu(program_, 5000, &failure);
    QVERIFY2(menu_, qPrintable(failure));
    QCOMPARE(desktop::name(menu_), QString(64, u' ') + QStringLiteral("Kelvaro"));

    // Centred by its frame as weston draws it, as test_shell_e2e has it on an
    // X11 desktop.
    const QRect screen = desktop::workArea();
    const auto offCentre = [&] {
        const QPoint off = drawnFrame(menu_).center() - screen.center();
        return qMax(qAbs(off.x()), qAbs(off.y()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(offCentre() <= 2, 3000);
    const QRect frame = drawnFrame(menu_);
    const QRect client = desktop::geometry(menu_);
    QVERIFY2(frame.height() > client.height(), "the menu has a title bar");
    qInfo("menu: frame %dx%d at %d,%d, client %dx%d at %d,%d, free area %dx%d", frame.width(),
          frame.height(), frame.x(), frame.y(), client.width(), client.height(), client.x(),
          client.y(), screen.width(), screen.height());
    desktop::screenshot(QStringLiteral("weston-xwayland-menu"));
}

void TestWestonE2E::screenOpensAndCloses() {
    QVERIFY(menu_);
    desktop::click(commandPoint("redme"));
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
    desktop::click(commandPoint("end"));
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

QPoint TestWestonE2E::commandPoint(const char *command) const {
    QMenuBar *bar = replica_->menuBar();
    auto *action = replica_->findChild<QAction *>(QLatin1String(command));
    return desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center());
}

void TestWestonE2E::cleanupTestCase() {
    desktop::stopProcess(program_);
    desktop::finishScreenshots();
}

QTEST_MAIN(TestWestonE2E)
#include "test_weston_e2e.moc"
