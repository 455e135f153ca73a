#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs) {
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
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

std::shared_ptr<SeenMessageBox> answerNextMessageBox(QMessageBox::StandardButton button) {
    auto seen = std::make_shared<SeenMessageBox>();
    answerNextModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        seen->seen = true;
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        if (QPushButton *def = box->defaultButton())
            seen->defaultButton = box->standardButton(def);
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            seen->textAlignment = label->alignment();
        seen->direction = box->layoutDirection();
        seen->modal = box->isModal();
        if (QAbstractButton *target = box->button(button))
            target->click();
    });
    return seen;
}
