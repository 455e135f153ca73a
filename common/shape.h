#pragma once

#include <QColor>
#include <QWidget>

// How a rectangle of a window's design is drawn. An invalid colour draws no
// fill or no border. The border lies inside the rectangle.
struct ShapeDesign {
    QColor fill;
    QColor border;
    int borderWidth = 1; // pixels at 96 dpi
    bool rounded = false;
};

// A filled or outlined rectangle drawn on a window behind its controls. It
// takes no mouse input and no drops: they go to what lies beneath.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(const QString &name, const QRect &geometry, const ShapeDesign &design, QWidget *parent);

    const ShapeDesign &design() const { return design_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ShapeDesign design_;
};
