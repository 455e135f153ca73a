#pragma once

#include "look.h"

#include <QMessageBox>

#include <memory>

// Every message of the program: a modal box, right to left with right-aligned
// text, with the given icon, buttons and default button, titled with the
// program's title unless a title is named. Returns the button pressed.
QMessageBox::StandardButton
showMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            const QString &title = kProgramTitle);

// The box that showMessage() shows, built but not shown.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text,
                                            QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            const QString &title = kProgramTitle);
