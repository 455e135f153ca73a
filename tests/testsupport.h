#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QWidget;

// The ways a child clicks a button: with the mouse, by the keyboard's Space
// (with the focus on it), and as code does; each call clicks once.
std::vector<std::function<void()>> waysToClick(QAbstractButton *button);

// What a message box showed when a test answered it.
struct SeenMessageBox {
    bool seen = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::Alignment textAlignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool modal = false;
};

// What `box` shows, read as a test answers it (`seen` set).
SeenMessageBox seenBox(const QMessageBox *box);
// Presses `button` on the box (when it has one) and returns what it showed.
SeenMessageBox answerBox(QMessageBox *box, QMessageBox::StandardButton button);

// Call before the statement that opens a modal widget: a short repeating timer
// waits for the next active modal widget and hands it to `answer`, once. The
// poller gives up after `timeoutMs`.
void answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 10000);

// Presses `button` on the next message box and records what it showed.
std::shared_ptr<SeenMessageBox> answerNextMessageBox(QMessageBox::StandardButton button);

class QMimeData;

// What a drop of data onto a widget came to, as the window system delivers it:
// a drag entering the widget, then the drop. The events carry no source, as
// drops from other programs do.
struct DropResult {
    bool entered = false; // the widget accepted the entering drag
    bool dropped = false; // and the drop
    Qt::DropAction action = Qt::IgnoreAction;
};
DropResult dropOn(QWidget *target, const QMimeData &data,
                  Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
DropResult dropText(QWidget *target, const QString &text);
