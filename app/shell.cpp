#include "shell.h"

#include "mainmenu.h"
#include "splash.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

Shell::Shell() = default;

Shell::~Shell() {
    // After its timer the splash deletes itself, which clears the guarded pointer, so this then
    // deletes null and does nothing.
    delete splash_.data();
}

void Shell::start() {
    splash_ = new Splash([this] { showMainMenu(); });
    splash_->show();
    if (QWindow *window = splash_->windowHandle())
        window->installEventFilter(this);
    QTimer::singleShot(kSplashOnScreenLatestMs, this, &Shell::announceSplashOnScreen);
}

bool Shell::eventFilter(QObject *watched, QEvent *event) {
    // The splash's first exposure: it is on the screen, and Qt draws and
    // flushes its picture while handling this event; what is queued here
    // runs after that.
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &Shell::announceSplashOnScreen);
    }
    return false;
}

void Shell::announceSplashOnScreen() {
    if (splashOnScreenAnnounced_)
        return;
    splashOnScreenAnnounced_ = true;
    emit splashOnScreen();
}

void Shell::showMainMenu() {
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<MainMenu>();
        connect(mainMenu_.get(), &MainMenu::programEnded, this, &Shell::programEnded);
    }
    mainMenu_->showMainMenu();
}
