#pragma once

#include <QObject>
#include <QPointer>

#include "splash.h"

#include <memory>

class MainMenu;

// The longest start() waits for the splash to be drawn before it announces
// splashOnScreen() all the same; well within the splash's six seconds.
constexpr int kSplashOnScreenLatestMs = 1000;

// Start-up and the program's two lasting windows: the splash first, then the
// main menu, which lives until the program ends.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell();
    ~Shell() override;

    // Shows the splash window; nothing else happens until its timer fires,
    // but for splashOnScreen().
    void start();

    Splash *splash() const { return splash_; }
    MainMenu *mainMenu() const { return mainMenu_.get(); }

signals:
    void programEnded();
    // Once, when the splash's first picture has been drawn on the screen (or,
    // should the window system not show it, kSplashOnScreenLatestMs after
    // start()): the moment for the work the splash itself does not need.
    void splashOnScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMainMenu();
    void announceSplashOnScreen();

    QPointer<Splash> splash_;
    bool splashOnScreenAnnounced_ = false;
    std::unique_ptr<MainMenu> mainMenu_;
};
