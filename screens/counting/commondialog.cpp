#include "commondialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>

QString CommonDialog::qtNameFilter() const {
    const qsizetype bar = Filter.indexOf(u'|');
    if (bar < 0)
        return Filter;
    QString patterns = Filter.mid(bar + 1);
    patterns.replace(u';', u' ');
    return Filter.left(bar) + QStringLiteral(" (") + patterns.simplified() + u')';
}

void CommonDialog::ShowOpen(QWidget *parent) {
    QFileDialog dialog(parent, DialogTitle);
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
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        FileName = chosen.constFirst();
}
