#pragma once

#include <QLabel>

// A label whose caption raises change() at once, inside setCaption(), and only
// when the text really changes. Answer checks rely on both: a handler that
// empties its own slot re-enters itself once, and emptying an empty slot does
// not re-enter at all.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);

signals:
    void change();
};
