#include "shell.h"

#include "mainmenu.h"
#include "splash.h"

Shell::Shell() = default;

Shell::~Shell() {
    delete splash_.data();
}

void Shell::start() {
    splash_ = new Splash([this] { showMainMenu(); });
    splash_->show();
}

void Shell::showMainMenu() {
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<MainMenu>();
        connect(mainMenu_.get(), &MainMenu::programEnded, this, &Shell::programEnded);
    }
    mainMenu_->showMainMenu();
}
