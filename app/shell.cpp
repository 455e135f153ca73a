/*
 * Shows the splash, whose callback creates the main menu on first use and relays its exit signal.
 */
#include "shell.h"

#include "form1.h"
#include "form2.h"

Shell::Shell() = default;

Shell::~Shell() {
    // After its timer the splash deletes itself, which clears the guarded pointer, so this then
    // deletes null and does nothing.
    delete splash_.data();
}

void Shell::start() {
    splash_ = new Form2([this] { showMainMenu(); });
    splash_->show();
}

void Shell::showMainMenu() {
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<Form1>();
        connect(mainMenu_.get(), &Form1::programEnded, this, &Shell::programEnded);
    }
    mainMenu_->showMainMenu();
}
