#pragma once

#include <QWidget>

#include <functional>

class ImageBox;
class SwitchTimer;

// The splash window: shown for six seconds at start-up, then it unloads itself
// and the main menu is shown. It cannot be shortened or closed.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(std::function<void()> showMainMenu);

    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> showMainMenu_;
    bool unloading_ = false;
    ImageBox *Image1;
    SwitchTimer *Timer1;
};
