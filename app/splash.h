#pragma once

#include <QWidget>

#include <functional>

class ImageBox;
class SwitchTimer;

// The splash window: shown for six seconds at start-up, then it unloads itself
// and the main menu is shown. It cannot be shortened or closed.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(std::function<void()> showMainMenu);

    // The end timer's tick: the splash unloads and the main menu follows.
    void endSplash();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> showMainMenu_;
    bool unloading_ = false;
    ImageBox *picture;
    SwitchTimer *endTimer;
};
