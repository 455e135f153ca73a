#pragma once

#include <QMainWindow>

class ImageBox;
class QAction;

// The main menu: six commands in its menu bar open the five screens and end
// the program. A screen opens modally above it, so the menu takes no input
// until the screen has been left.
class MainMenu : public QMainWindow {
    Q_OBJECT
public:
    MainMenu();

    static const QString kExitQuestion;

    void showMainMenu();

    void openCounting();
    void openArithmetic();
    void openTable();
    void openQuiz();
    void openReadMe();
    // Asks whether to leave; a Yes ends the program.
    void confirmExit();

signals:
    // The exit was confirmed: the program ends.
    void programEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    template <typename Screen> void openScreen();

    ImageBox *background;
    QAction *countingCommand;   // arkam
    QAction *arithmeticCommand; // tarh
    QAction *tableCommand;      // tarb
    QAction *quizCommand;       // aktbar
    QAction *readMeCommand;     // redme
    QAction *exitCommand;       // end
};
