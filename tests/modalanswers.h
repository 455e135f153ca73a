#pragma once

#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Answers the file dialog with `dialog` and every message box with OK,
// recording what the boxes showed, for as long as it lives (a poller that
// outlived its test would answer the next test's boxes).
struct ModalAnswers {
    ModalAnswers() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The box or dialog on the screen, looked for among the windows
            // rather than taken from the modal stack, which may still name a
            // box that is on its way out.
            // A message box comes first: the dialog may show one of its own
            // above itself.
            QWidget *modal = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible() && ((!modal && qobject_cast<QFileDialog *>(window)) ||
                                            qobject_cast<QMessageBox *>(window)))
                    modal = window;
            if (!modal)
                return;
            if (auto *fileDialog = qobject_cast<QFileDialog *>(modal)) {
                if (!dialog)
                    return;
                if (answering != fileDialog) {
                    answering = fileDialog;
                    QObject::connect(fileDialog, &QDialog::finished, fileDialog,
                                     [this] { dialog = {}; });
                }
                // The dialog may turn an answer down while it still reads its
                // folder in the background: it is given again until it closes.
                dialog(fileDialog);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (!shownFor.isValid()) {
                    shownFor.start();
                    if (whileShown)
                        whileShown();
                }
                // Held for at most 20 s, so that a fault cannot hang the test.
                if (holdUntil && !holdUntil() && shownFor.elapsed() < 20000)
                    return;
                shownFor.invalidate();
                boxes.append(answerBox(box, QMessageBox::Ok));
            }
        });
        timer.start();
    }

    std::function<void(QFileDialog *)> dialog;
    QPointer<QFileDialog> answering;
    // Runs when a message box is first seen; the box is answered once
    // holdUntil (when given) is true.
    std::function<void()> whileShown;
    std::function<bool()> holdUntil;
    QElapsedTimer shownFor;
    QList<SeenMessageBox> boxes;
    QTimer timer;
};

// Chooses the file through the dialog, as the child would.
inline std::function<void(QFileDialog *)> choose(const QString &path) {
    return [path](QFileDialog *dialog) {
        // As a child would type it into the dialog's name box: selectFile()
        // leaves that box alone once it has the focus, and cannot select a
        // file that the filter hides.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            dialog->selectFile(path);
        // Pressed once the poller has returned: the dialog may answer with a
        // message box of its own, which the poller must then see.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

// Chooses the file by clicking it in the dialog's list, as a child would with
// the mouse. Qt's name box takes double quotes for marks around each of
// several names, so a name that holds them can be chosen only this way.
inline std::function<void(QFileDialog *)> pickFromList(const QString &path) {
    return [path](QFileDialog *dialog) {
        const QFileInfo file(path);
        if (dialog->directory().absolutePath() != file.absolutePath()) {
            dialog->setDirectory(file.absolutePath());
            return;
        }
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *model = list ? qobject_cast<QFileSystemModel *>(list->model()) : nullptr;
        if (!model)
            return;
        const QModelIndex index = model->index(file.absoluteFilePath());
        if (!index.isValid())
            return; // the folder is still being read
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        list->setCurrentIndex(index);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

inline void cancel(QFileDialog *dialog) {
    dialog->reject();
}
