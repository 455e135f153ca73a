/*
 * Builds the main menu window and runs the screens opened from it. The constructor ties each menu
 * bar command to a handler; five of these pass through one template that runs a screen modally and
 * then brings the menu back to the front. The sixth asks for confirmation and emits a signal
 * instead of ending the program itself.
 */
#include "mainmenu.h"

#include "imagebox.h"
#include "look.h"
#include "messagebox.h"
#include "pictures.h"
#include "readmewindow.h"
#include "twips.h"
#include "window.h"

#include "arithmeticscreen.h"
#include "countingscreen.h"
#include "quizscreen.h"
#include "tablescreen.h"

#include <QCloseEvent>
#include <QMenuBar>

#include <memory>

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(64, u' ') + QStringLiteral("Kelvaro");
    d.clientSize = twipsSize(10845, 7590);
    d.background = look::kWindowColour;
    return d;
}

} // namespace

const QString MainMenu::kExitQuestion =
    QStringLiteral("هل أنت متأكد أنك تريد الخروج من البرنامج ؟");

MainMenu::MainMenu() : QMainWindow(nullptr) {
    setObjectName(QStringLiteral("Form1"));
    const WindowDesign windowDesign = design();

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    look::setBackground(client, look::kWindowColour);
    setCentralWidget(client);
    // At 10815 by 7575 twips the picture is 30 narrower and 15 shorter than the client area, so a
    // thin strip of the client's own colour shows at the right and bottom.
    background = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 10815, 7575), client);
    background->setPicture(pictures::kMenuBackground);

    QMenuBar *bar = menuBar();
    bar->setFont(look::arabicFont(12));
    const auto addCommand = [&](const char *name, const QString &caption,
                                void (MainMenu::*handler)()) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    countingCommand = addCommand("arkam", QStringLiteral("تعلم الأعداد"), &MainMenu::openCounting);
    arithmeticCommand =
        addCommand("tarh", QStringLiteral("الجمع والطرح"), &MainMenu::openArithmetic);
    tableCommand = addCommand("tarb", QStringLiteral("جدول الضرب"), &MainMenu::openTable);
    quizCommand = addCommand("aktbar", QStringLiteral("اختبار جدول الضرب"), &MainMenu::openQuiz);
    readMeCommand = addCommand("redme", QStringLiteral("اقرأني"), &MainMenu::openReadMe);
    exitCommand = addCommand("end", QStringLiteral("خـــــروج"), &MainMenu::confirmExit);

    // The client area has the design's size; the menu bar comes on top of it.
    WindowDesign withMenu = windowDesign;
    // The bar's height is known only once its font and commands are set, so this must follow the
    // addCommand calls.
    withMenu.clientSize.rheight() += bar->sizeHint().height();
    applyWindowDesign(this, withMenu);
}

void MainMenu::showMainMenu() {
    show();
    raise();
    activateWindow();
}

template <typename Screen> void MainMenu::openScreen() {
    // Every opening builds the screen afresh; leaving it destroys the window
    // and its controls.
    auto screen = std::make_unique<Screen>(this);
    // Blocks in a nested event loop until the screen is left.
    screen->exec();
    // Destroys the screen before the menu is raised, rather than at the end of the scope.
    screen.reset();
    showMainMenu();
}

void MainMenu::openCounting() {
    openScreen<CountingScreen>();
}
void MainMenu::openArithmetic() {
    openScreen<ArithmeticScreen>();
}
void MainMenu::openTable() {
    openScreen<TableScreen>();
}
void MainMenu::openQuiz() {
    openScreen<QuizScreen>();
}
void MainMenu::openReadMe() {
    openScreen<ReadMeWindow>();
}

void MainMenu::confirmExit() {
    const auto answer = showMessage(this, kExitQuestion, QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any other answer changes nothing and the menu stays open. Shell passes the signal on to
    // main, which leaves the event loop.
    if (answer == QMessageBox::Yes)
        emit programEnded();
}

// Ignoring the close does not block a confirmed exit, which ends the event loop without closing
// this window.
void MainMenu::closeEvent(QCloseEvent *event) {
    // The program ends only through the exit command and its confirmation.
    event->ignore();
}
