/*
 * Builds the program's message boxes and runs them modally, with one function doing all the setup
 * so that a box shown at once and one only built look the same.
 */
#include "messagebox.h"

#include <QAbstractButton>
#include <QLabel>

// The caller owns the box although it also has a Qt parent, so it must be destroyed before that
// parent, which would otherwise delete it too.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text,
                                            QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            const QString &title) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setLayoutDirection(Qt::RightToLeft);
    // Tags in the text appear literally instead of being rendered.
    box->setTextFormat(Qt::PlainText);
    // With NoButton, Qt picks the default itself.
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    box->setFont(look::arabicFont(14));
    // Mnemonic underlines cut through Arabic letters, and the style's button
    // icons add nothing a child can read.
    for (QAbstractButton *button : box->buttons()) {
        // The constructor has already made the buttons; "&Yes" becomes "Yes".
        button->setText(button->text().remove(u'&'));
        button->setIcon(QIcon());
    }
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        // Without AlignAbsolute, Qt would mirror AlignRight to the left in this right-to-left box.
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Amiri's lowest letters reach the bottom of its line: a margin keeps
        // them off the label's edge.
        label->setMargin(2);
    }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &text,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        const QString &title) {
    const auto box = makeMessageBox(parent, text, icon, buttons, defaultButton, title);
    // exec() blocks in its own event loop and returns the standard button's value as an int.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}
