#pragma once

#include <QString>

class QWidget;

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
};
