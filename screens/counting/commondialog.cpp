#include "commondialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>

namespace {

// Qt's file dialog, taking a typed name that holds double quotes. Its name box
// reads them as marks around each of several names, so that such a name
// (a child's "my "best" cat.gif") was never found; a name that is a file is
// now chosen as if it had been clicked in the list.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *list = findChild<QListView *>(QStringLiteral("listView"));
        auto *model = list ? qobject_cast<QFileSystemModel *>(list->model()) : nullptr;
        if (name && model && name->text().contains(u'"')) {
            const QFileInfo typed(directory().absoluteFilePath(name->text()));
            if (typed.isFile()) {
                if (typed.absolutePath() != directory().absolutePath())
                    setDirectory(typed.absolutePath());
                const QModelIndex index = model->index(typed.absoluteFilePath());
                if (index.isValid())
                    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QString CommonDialog::qtNameFilter() const {
    const qsizetype bar = Filter.indexOf(u'|');
    if (bar < 0)
        return Filter;
    QString patterns = Filter.mid(bar + 1);
    patterns.replace(u';', u' ');
    return Filter.left(bar) + QStringLiteral(" (") + patterns.simplified() + u')';
}

bool CommonDialog::ShowOpen(QWidget *parent) {
    OpenDialog dialog(parent, DialogTitle);
    dialog.setObjectName(QStringLiteral("cd"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtNameFilter());
    // The dialog opens where the last picture came from.
    if (!FileName.isEmpty())
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
    // Qt's own captions for the two buttons carry mnemonic underlines, which
    // cut through Arabic letters, and the style's icons beside them leave too
    // little room for the words.
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("فتح"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("إلغاء"));
    for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : buttons->buttons())
            button->setIcon(QIcon());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = chosen.constFirst();
    return true;
}
