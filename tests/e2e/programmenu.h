#pragma once

#include "desktop.h"
#include "windownames.h"

#include "mainmenu.h"

#include <QAction>
#include <QMenuBar>
#include <QPointF>
#include <QProcess>
#include <QString>

// Starting the program on the test desktop and working its main menu, as the
// end-to-end tests that open the program's screens do it.

// Starts the program built beside the tests, its output forwarded to the
// test's, and waits until its main menu has come (within 15 s: the splash
// stands first) and is drawn (within `drawnMs`). The menu's window; 0, with
// `failure` saying which of these went wrong, when one did.
inline desktop::WindowId startProgramWithMenu(QProcess &program, int drawnMs, QString *failure) {
    program.setProcessEnvironment(desktop::programEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro"), {});
    if (!program.waitForStarted()) {
        *failure = QStringLiteral("the program did not start: ") + program.errorString();
        return 0;
    }
    const desktop::WindowId menu = desktop::waitForWindow(kMenuName, 15000);
    if (!menu) {
        *failure = QStringLiteral("no main menu came within 15 s");
        return 0;
    }
    if (!desktop::waitUntilDrawn(menu, drawnMs)) {
        *failure = QStringLiteral("the main menu was not drawn within %1 ms").arg(drawnMs);
        return 0;
    }
    return menu;
}

// Clicks the menu bar's command named `command` on the program's main menu
// `menu`, aiming by `replica`, an identical menu window built by the test at
// device pixel ratio `scale`. False, with nothing clicked, when the replica
// has no such command.
inline bool clickMenuCommand(desktop::WindowId menu, MainMenu &replica, qreal scale,
                             const QString &command) {
    QMenuBar *bar = replica.menuBar();
    auto *action = replica.findChild<QAction *>(command);
    if (!action)
        return false;
    const QPointF inMenu = bar->mapTo(&replica, bar->actionGeometry(action).center());
    desktop::click(desktop::geometry(menu).topLeft() + (inMenu * scale).toPoint());
    return true;
}
