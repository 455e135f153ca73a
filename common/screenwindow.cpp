#include "screenwindow.h"

#include <QCloseEvent>
#include <QPushButton>

ScreenWindow::ScreenWindow(const QString &name, const WindowDesign &design, QWidget *owner)
    : QDialog(owner), closable_(design.controlBox) {
    setObjectName(name);
    setModal(true);
    setSizeGripEnabled(false);
    applyWindowDesign(this, design);
}

void ScreenWindow::back() {
    // done() does not go through reject(), so this works even when closable_ is false.
    done(QDialog::Accepted);
}

void ScreenWindow::reject() {
    if (closable_)
        QDialog::reject();
}

void ScreenWindow::closeEvent(QCloseEvent *event) {
    if (closable_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ScreenWindow::showEvent(QShowEvent *event) {
    // A dialog makes its first push button the default, and one that takes
    // the focus becomes it: Enter in a text box would press it (on the
    // counting screen, the picture button's file dialog). The dialog picks
    // its default only after this event, so clearing the buttons here is in
    // time; their own windows (a message box) keep theirs.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->window() != this)
            continue;
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QDialog::showEvent(event);
}
