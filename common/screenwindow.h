#pragma once

#include "window.h"

#include <QDialog>

// A screen opened modally from the main menu. Screens without a control box
// can be left only through their own back button: close requests from the
// window manager (Alt+F4) and the Escape key are refused. No push button of a
// screen is its default button: Enter does only what a control gives it.
class ScreenWindow : public QDialog {
    Q_OBJECT
public:
    ScreenWindow(const QString &name, const WindowDesign &design, QWidget *owner);

    // Leaves the screen: the modal call that opened it returns.
    void back();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool closable_;
};
