#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QWidget;

class QDateTime;

// Draws the file dialog's lists: sizes in Arabic units, the number first
// ("8.13 كيلوبايت", not Qt's "8.13 KiB" that read "KiB 8.13"), times in
// digits read left to right, and each name and kind in the direction of its
// own first letter ("2024.png", not "png.2024"). Only the drawing changes: the
// dialog reads the names from its model as before.
class FileListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    static QString sizeText(qint64 bytes);
    static QString timeText(const QDateTime &time);
};

// The file-open dialog of the counting screen, cd: the program sets its title
// and filter, shows it and reads the file name it returns. The filter is one
// entry, "description|patterns" with the patterns separated by semicolons, as
// the screen's design writes it.
class CommonDialog {
public:
    QString DialogTitle;
    QString Filter;
    // The full path of the file confirmed last; a cancel leaves it as it was.
    QString FileName;

    // Shows the dialog modally over `parent` and returns when the child has
    // confirmed a file (true) or cancelled (false).
    bool ShowOpen(QWidget *parent);

    // The filter as Qt's file dialog takes it: the description followed by the
    // patterns in parentheses, separated by blanks (Qt splits at blanks, and
    // would take "*.bmp;*.ico" for one pattern). With the dialog's filter
    // details hidden, its list shows the description alone.
    QString qtNameFilter() const;

    // Where the dialog opens before any choice: the user's pictures folder,
    // or the home folder when there is none.
    static QString startFolder();

    // The dialog's size, in pixels: room for every column of the file list.
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 480;
};
