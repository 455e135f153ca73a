#pragma once

#include <QObject>
#include <QPointer>

#include "splash.h"

#include <memory>

class MainMenu;

// Start-up and the program's two lasting windows: the splash first, then the
// main menu, which lives until the program ends.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell();
    ~Shell() override;

    // Shows the splash window; nothing else happens until its timer fires.
    void start();

    Splash *splash() const { return splash_; }
    MainMenu *mainMenu() const { return mainMenu_.get(); }

signals:
    void programEnded();

private:
    void showMainMenu();

    QPointer<Splash> splash_;
    std::unique_ptr<MainMenu> mainMenu_;
};
