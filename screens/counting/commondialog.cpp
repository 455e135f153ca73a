#include "commondialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QProxyStyle>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Text that reads left to right inside the dialog's right-to-left lines, as
// paths and times do: "/home/sara/Pictures" rather than
// "home/sara/Pictures/".
QString leftToRight(const QString &text) {
    if (text.isEmpty() || text.startsWith(QChar(0x2066)))
        return text;
    return QChar(0x2066) + text + QChar(0x2069); // LEFT-TO-RIGHT ISOLATE ... POP
}

// A file's name read in the direction of its own first letter: an Arabic name
// right to left, "2024.png" left to right (not "png.2024").
QString ownDirection(const QString &text) {
    if (text.isEmpty() || text.startsWith(QChar(0x2068)))
        return text;
    return QChar(0x2068) + text + QChar(0x2069); // FIRST STRONG ISOLATE ... POP
}

} // namespace

QString FileListDelegate::sizeText(qint64 bytes) {
    // The number first, read right to left: "1.99 كيلوبايت".
    const auto rightToLeft = [](const QString &text) {
        return QChar(0x2067) + text + QChar(0x2069); // RIGHT-TO-LEFT ISOLATE ... POP
    };
    if (bytes < 1024)
        return rightToLeft(QStringLiteral("%1 بايت").arg(bytes));
    static const char16_t *const units[] = {u"كيلوبايت", u"ميغابايت", u"غيغابايت", u"تيرابايت"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return rightToLeft(QLocale::c().toString(value, 'f', 2) + u' ' +
                       QString::fromUtf16(units[unit]));
}

QString FileListDelegate::timeText(const QDateTime &time) {
    // Digits alone, whatever language the desktop speaks, read left to right.
    return leftToRight(time.toString(QStringLiteral("yyyy/MM/dd  hh:mm")));
}

void FileListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                       const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDisplay))
        return;
    // The columns of Qt's file list: name, size, kind, date.
    const auto *files = qobject_cast<const QFileSystemModel *>(index.model());
    if (files && index.column() == 1 && !files->isDir(index))
        option->text = sizeText(files->size(index));
    else if (files && index.column() == 3)
        option->text = timeText(files->lastModified(index));
    else if (index.column() == 1 || index.column() == 3)
        option->text = leftToRight(option->text);
    else
        option->text = ownDirection(option->text);
}

namespace {

// The folder box shows a path, left to right, and so do the folders in its list.
class PathStyle : public QProxyStyle {
public:
    PathStyle() : QProxyStyle(QApplication::style()->name()) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && element == CE_ComboBoxLabel) {
            QStyleOptionComboBox path = *combo;
            path.currentText = leftToRight(path.currentText);
            QProxyStyle::drawControl(element, &path, painter, widget);
            return;
        }
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && element == CE_MenuItem) {
            QStyleOptionMenuItem path = *item;
            path.text = leftToRight(path.text);
            QProxyStyle::drawControl(element, &path, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The kinds of files in Arabic, which Qt's translation leaves in English.
class ArabicFileKinds : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override {
        if (info.isRoot())
            return QStringLiteral("قرص");
        if (info.isDir())
            return QStringLiteral("مجلد");
        const QString suffix = info.suffix();
        if (suffix.isEmpty())
            return QStringLiteral("ملف");
        return QStringLiteral("ملف ") + ownDirection(suffix.toUpper());
    }
};

// The places at the side, by Arabic names: the computer (Qt's translation
// names it), the child's own folder and the pictures in it.
class PlaceDelegate : public QStyledItemDelegate {
public:
    PlaceDelegate(QHash<QUrl, QString> names, QObject *parent)
        : QStyledItemDelegate(parent), names_(std::move(names)) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The side list keeps each place's address under the role after
        // Qt::UserRole.
        const QUrl url = index.data(Qt::UserRole + 1).toUrl();
        if (const auto name = names_.constFind(url); name != names_.constEnd())
            option->text = *name;
    }

private:
    QHash<QUrl, QString> names_;
};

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

QString CommonDialog::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

bool CommonDialog::ShowOpen(QWidget *parent) {
    // The dialog's helpers outlive it.
    ArabicFileKinds kinds;
    PathStyle pathStyle;
    OpenDialog dialog(parent, DialogTitle);
    dialog.setObjectName(QStringLiteral("cd"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The kinds of files and the columns, before the folder is read.
    dialog.setIconProvider(&kinds);
    dialog.setNameFilter(qtNameFilter());
    // A parent's photos are in the pictures folder; after a choice the dialog
    // opens where the last picture came from.
    const QString home = QDir::homePath();
    const QString pictures = startFolder();
    dialog.setDirectory(FileName.isEmpty() ? pictures : QFileInfo(FileName).absolutePath());
    QList<QUrl> places = {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(home)};
    QHash<QUrl, QString> placeNames = {{places.at(1), QStringLiteral("المجلد الشخصي")}};
    if (pictures != home) {
        places.append(QUrl::fromLocalFile(pictures));
        placeNames.insert(places.at(2), QStringLiteral("الصور"));
    }
    dialog.setSidebarUrls(places);
    // Qt's own captions for the two buttons carry mnemonic underlines, which
    // cut through Arabic letters, and the style's icons beside them leave too
    // little room for the words.
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("فتح"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("إلغاء"));
    for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : buttons->buttons())
            button->setIcon(QIcon());

    if (auto *folder = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        folder->setStyle(&pathStyle);
    // A typed path reads left to right; the box keeps to the right.
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        name->setLayoutDirection(Qt::LeftToRight);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const char *view : {"listView", "treeView"})
        if (auto *list = dialog.findChild<QAbstractItemView *>(QLatin1String(view)))
            list->setItemDelegate(new FileListDelegate(list));
    // The labels in Qt's own words, without the mnemonic underlines that cut
    // through Arabic letters.
    for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType}) {
        QString text = dialog.labelText(label);
        text.remove(u'&');
        dialog.setLabelText(label, text);
    }
    if (auto *side = dialog.findChild<QAbstractItemView *>(QStringLiteral("sidebar"))) {
        side->setItemDelegate(new PlaceDelegate(placeNames, side));
        // Wide enough for the places' names beside their icons.
        int widest = 0;
        for (const QString &name : std::as_const(placeNames))
            widest = std::max(widest, side->fontMetrics().horizontalAdvance(name));
        side->setMinimumWidth(widest + side->iconSize().width() + 40);
    }
    // Every column whole: the name takes what the others leave, in a dialog
    // wide enough for a long name beside them.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // As large as that, on a screen that has room for it.
    QSize size(kWidth, kHeight);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    dialog.resize(size);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = chosen.constFirst();
    return true;
}
