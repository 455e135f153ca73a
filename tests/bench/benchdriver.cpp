// benchdriver menu|tour|arithmetic-start|arithmetic-back
//
// Drives a running Kelvaro on the bench's desktop with real pointer and key
// events, as a child would:
//   menu  waits until the main menu is on the screen;
//   tour  opens each of the five screens once from the main menu's menu bar
//         and leaves it again: the four exercise screens by their back
//         buttons, the read-me screen by the window manager's close (Alt+F4);
//         prints how many it visited as scripts/bench's figure line
//         "figure tour-screens-visited 5 screens =5";
//   arithmetic-start  opens the addition-and-subtraction screen, chooses
//         addition and presses Start, and returns at once, while the
//         operands run;
//   arithmetic-back   leaves that screen by its back button.
// Where the menu commands lie is measured on an identical main menu built
// here off-screen with the same fonts and style (run it with
// QT_QPA_PLATFORM=offscreen). Exits 1, saying why, when a window does not come
// or go in time.
#include "desktop.h"
#include "figures.h"
#include "look.h"
#include "mainmenu.h"
#include "twips.h"
#include "windownames.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

using desktop::WindowId;

namespace {

// The screens, each by its menu command and the pattern of its window's name.
struct Screen {
    const char *command;
    QString pattern;
    QRect backButton; // in the screen's client area; empty: left by Alt+F4
};

QList<Screen> screens() {
    return {
        {"arkam", kCountingName, twipsRect(600, 7920, 1575, 855)},
        {"tarh", kArithmeticName, twipsRect(8160, 7560, 1695, 855)},
        {"tarb", kTableName, twipsRect(9480, 8760, 1335, 735)},
        {"aktbar", kQuizName, twipsRect(8640, 8040, 1575, 855)},
        {"redme", kReadMeName, {}},
    };
}

int fail(const QString &why) {
    return bench::fail("benchdriver", qPrintable(why));
}

// Opens the addition-and-subtraction screen, chooses addition and presses
// Start; or leaves the screen that is open.
int driveArithmetic(WindowId menu, bool start) {
    const Screen arithmetic = screens().at(1);
    const QString pattern = arithmetic.pattern;
    if (!start) {
        const WindowId window = desktop::waitForWindow(pattern, 2000);
        if (!window)
            return fail(QStringLiteral("the arithmetic screen is not open"));
        desktop::click(desktop::geometry(window).topLeft() + arithmetic.backButton.center());
        if (!desktop::waitForWindowGone(window, 5000))
            return fail(QStringLiteral("the arithmetic screen did not close"));
        return 0;
    }
    look::applyApplicationLook(*qApp);
    MainMenu replica;
    replica.show();
    QMenuBar *bar = replica.menuBar();
    auto *action = replica.findChild<QAction *>(QLatin1String(arithmetic.command));
    desktop::click(desktop::geometry(menu).topLeft() +
                   bar->mapTo(&replica, bar->actionGeometry(action).center()));
    const WindowId window = desktop::waitForWindow(pattern, 8000);
    if (!window)
        return fail(QStringLiteral("the arithmetic screen did not open"));
    QTest::qWait(500);
    const QPoint corner = desktop::geometry(window).topLeft();
    desktop::click(corner + twipsRect(10800, 360, 975, 495).center());   // Option1, addition
    desktop::click(corner + twipsRect(10320, 7560, 1575, 855).center()); // Command2, Start
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QStringList modes{"menu", "tour", "arithmetic-start", "arithmetic-back"};
    if (!modes.contains(what))
        return fail(QStringLiteral("usage: benchdriver %1").arg(modes.join(u'|')));

    const WindowId menu = desktop::waitForWindow(kMenuName, 20000);
    if (!menu)
        return fail(QStringLiteral("the main menu did not show"));
    if (what == QLatin1String("menu"))
        return 0;
    if (what.startsWith(QLatin1String("arithmetic")))
        return driveArithmetic(menu, what == QLatin1String("arithmetic-start"));

    look::applyApplicationLook(app);
    MainMenu replica;
    replica.show();
    QMenuBar *bar = replica.menuBar();
    const QPoint menuCorner = desktop::geometry(menu).topLeft();

    int visited = 0;
    for (const Screen &screen : screens()) {
        auto *action = replica.findChild<QAction *>(QLatin1String(screen.command));
        if (!action)
            return fail(QStringLiteral("no menu command %1").arg(screen.command));
        desktop::click(menuCorner + bar->mapTo(&replica, bar->actionGeometry(action).center()));
        const WindowId window = desktop::waitForWindow(screen.pattern, 8000);
        if (!window)
            return fail(QStringLiteral("screen %1 did not open").arg(screen.command));
        QTest::qWait(500);
        if (screen.backButton.isEmpty())
            desktop::key(QStringLiteral("alt+F4"));
        else
            desktop::click(desktop::geometry(window).topLeft() + screen.backButton.center());
        if (!desktop::waitForWindowGone(window, 5000))
            return fail(QStringLiteral("screen %1 did not close").arg(screen.command));
        ++visited;
        fprintf(stderr, "benchdriver: %s opened and left\n", screen.command);
    }
    if (!desktop::exists(menu))
        return fail(QStringLiteral("the main menu is gone"));
    const std::string all = "=" + std::to_string(screens().size());
    bench::figure("tour-screens-visited", visited, "screens", all.c_str(), 0);
    return 0;
}
