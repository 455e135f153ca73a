#pragma once

#include <QMainWindow>

class ImageBox;
class QAction;

// The main menu: six commands in its menu bar open the five screens and end
// the program. A screen opens modally above it, so the menu takes no input
// until the screen has been left.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1();

    static const QString kExitQuestion;

    void showMainMenu();

    void arkam_Click();
    void tarh_Click();
    void tarb_Click();
    void aktbar_Click();
    void redme_Click();
    void end_Click();

signals:
    // The exit was confirmed: the program ends.
    void programEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    template <typename Screen> void openScreen();

    ImageBox *Image1;
    QAction *arkam;
    QAction *tarh;
    QAction *tarb;
    QAction *aktbar;
    QAction *redme;
    QAction *end;
};
