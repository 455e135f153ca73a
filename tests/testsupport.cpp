/*
 * Drives widgets as a user would, answering modal widgets, dropping data and clicking buttons. A
 * modal's own event loop holds up the test that opens it, so answerNextModal starts a timer
 * beforehand and the answer runs from inside that loop. answerNextMessageBox builds on it and
 * returns a shared record at once, which is filled only when a box is answered. Drops are sent
 * straight to the target as two events, with no drag running.
 */
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs) {
    // The application owns the timer, as it has to outlive this call; a QApplication must exist by
    // then.
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before answering: the answer may run an event loop of its own, in which the
            // timer would hand over the same modal again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

SeenMessageBox seenBox(const QMessageBox *box) {
    SeenMessageBox seen;
    seen.seen = true;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    if (QPushButton *def = box->defaultButton())
        seen.defaultButton = box->standardButton(def);
    // The text label is found by the object name Qt gives it; if there is none, the alignment
    // keeps its default.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        seen.textAlignment = label->alignment();
    seen.direction = box->layoutDirection();
    seen.modal = box->isModal();
    return seen;
}

SeenMessageBox answerBox(QMessageBox *box, QMessageBox::StandardButton button) {
    // Read before the click, since the click closes the box.
    const SeenMessageBox seen = seenBox(box);
    if (QAbstractButton *target = box->button(button))
        target->click();
    return seen;
}

std::shared_ptr<SeenMessageBox> answerNextMessageBox(QMessageBox::StandardButton button) {
    auto seen = std::make_shared<SeenMessageBox>();
    answerNextModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Another kind of modal uses up the one answer: it stays open, and the record keeps `seen`
        // false.
        if (!box)
            return;
        *seen = answerBox(box, button);
    });
    return seen;
}

DropResult dropOn(QWidget *target, const QMimeData &data, Qt::DropActions offered,
                  Qt::KeyboardModifiers modifiers) {
    // Qt delivers a drop only to the widget that took the drag's entry, so the
    // entry comes first, as on a desktop. An editor proposes a move.
    const QPointF centre = QRectF(target->rect()).center();
    DropResult result;
    QDragEnterEvent enter(centre.toPoint(), offered, &data, Qt::NoButton, modifiers);
    enter.setDropAction(Qt::MoveAction);
    // Starts out ignored, so that acceptance can only come from the widget's handling of the
    // event.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    QDropEvent drop(centre, offered, &data, Qt::NoButton, modifiers);
    drop.setDropAction(Qt::MoveAction);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

DropResult dropText(QWidget *target, const QString &text) {
    QMimeData data;
    data.setText(text);
    return dropOn(target, data);
}

std::vector<std::function<void()>> waysToClick(QAbstractButton *button) {
    return {[button] { QTest::mouseClick(button, Qt::LeftButton); },
            [button] {
                // Space clicks only the widget with the focus, and on the key's release; keyClick
                // sends both press and release.
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Space);
            },
            [button] { button->click(); }};
}
