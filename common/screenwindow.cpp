/*
 * Builds a modal dialog from a design whose control-box flag decides whether close requests get
 * through.
 */
#include "screenwindow.h"

#include <QCloseEvent>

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
