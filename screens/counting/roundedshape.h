#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A rounded rectangle drawn on a window, behind the controls it holds: an
// optional fill and a border of a width in pixels, drawn inside the shape's
// place. It takes no input.
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    RoundedShape(const QString &name, const QRect &geometry, std::optional<QColor> fill,
                 const QColor &border, int borderWidth, QWidget *parent);

    std::optional<QColor> fill() const { return fill_; }
    QColor border() const { return border_; }
    int borderWidth() const { return borderWidth_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> fill_;
    QColor border_;
    int borderWidth_;
};
