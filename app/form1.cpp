/*
 * Builds a menu window whose commands run other screens one at a time and bring the menu back
 * afterwards. Each action is wired to a handler; the screen handlers share one template that
 * creates, runs and destroys the screen before the menu returns. The exit handler asks first and
 * on Yes emits a signal, leaving it to the connected object to end the program.
 */
#include "form1.h"

#include "form6.h"
#include "imagebox.h"
#include "look.h"
#include "messagebox.h"
#include "pictures.h"
#include "twips.h"
#include "window.h"

#include "form3.h"
#include "form4.h"
#include "form5.h"
#include "form7.h"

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

const QString Form1::kExitQuestion = QStringLiteral("هل أنت متأكد أنك تريد الخروج من البرنامج ؟");

Form1::Form1() : QMainWindow(nullptr) {
    setObjectName(QStringLiteral("Form1"));
    const WindowDesign windowDesign = design();

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    look::setBackground(client, look::kWindowColour);
    setCentralWidget(client);
    // The box is a child of the client widget, so its position counts from below the menu bar. It
    // is 30 twips narrower and 15 twips lower than the client area.
    Image1 = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 10815, 7575), client);
    Image1->setPicture(pictures::kMenuBackground);

    QMenuBar *bar = menuBar();
    bar->setFont(look::arabicFont(12));
    // The action belongs to the menu bar. Capturing by reference is sound because the lambda is
    // called only inside this constructor.
    const auto addCommand = [&](const char *name, const QString &caption,
                                void (Form1::*handler)()) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    arkam = addCommand("arkam", QStringLiteral("تعلم الأعداد"), &Form1::arkam_Click);
    tarh = addCommand("tarh", QStringLiteral("الجمع والطرح"), &Form1::tarh_Click);
    tarb = addCommand("tarb", QStringLiteral("جدول الضرب"), &Form1::tarb_Click);
    aktbar = addCommand("aktbar", QStringLiteral("اختبار جدول الضرب"), &Form1::aktbar_Click);
    redme = addCommand("redme", QStringLiteral("اقرأني"), &Form1::redme_Click);
    end = addCommand("end", QStringLiteral("خـــــروج"), &Form1::end_Click);

    // The client area has the design's size; the menu bar comes on top of it.
    WindowDesign withMenu = windowDesign;
    // The bar's height is read after its font and commands are set, since both can change it.
    withMenu.clientSize.rheight() += bar->sizeHint().height();
    applyWindowDesign(this, withMenu);
}

void Form1::showMainMenu() {
    show();
    raise();
    activateWindow();
}

// The template is defined in this source file, so the handlers that instantiate it have to stay
// here too.
template <typename Screen> void Form1::openScreen() {
    // Every opening builds the screen afresh; leaving it destroys the window
    // and its controls.
    auto screen = std::make_unique<Screen>(this);
    screen->exec();
    // The screen is destroyed before the menu is raised; left to the end of the scope, it would
    // still exist while the menu is shown.
    screen.reset();
    showMainMenu();
}

void Form1::arkam_Click() {
    openScreen<Form5>();
}
void Form1::tarh_Click() {
    openScreen<Form4>();
}
void Form1::tarb_Click() {
    openScreen<Form3>();
}
void Form1::aktbar_Click() {
    openScreen<Form7>();
}
void Form1::redme_Click() {
    openScreen<Form6>();
}

void Form1::end_Click() {
    const auto answer = showMessage(this, kExitQuestion, QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any other answer, including a dismissed question, leaves the menu open and unchanged.
    if (answer == QMessageBox::Yes)
        emit programEnded();
}

void Form1::closeEvent(QCloseEvent *event) {
    // The program ends only through the exit command and its confirmation.
    event->ignore();
}
