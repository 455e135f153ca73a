/*
 * Paints one rectangle from a design fixed at construction; without a valid border colour and
 * positive width there is neither outline nor inset.
 */
#include "shape.h"

#include <QPainter>

#include <algorithm>

Shape::Shape(const QString &name, const QRect &geometry, const ShapeDesign &design, QWidget *parent)
    : QWidget(parent), design_(design) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shapes are drawn on the window itself, so every control stands above them.
    lower();
}

void Shape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool bordered = design_.border.isValid() && design_.borderWidth > 0;
    const qreal pen = bordered ? design_.borderWidth : 0;
    // A pen straddles its path, so width 2 in a 100 by 40 widget gives a 98 by 38 box at (1, 1).
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    // A sixth of the shorter side: 38 gives about 6.3.
    const qreal radius = design_.rounded ? std::min(box.width(), box.height()) / 6 : 0;
    if (design_.rounded)
        painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(bordered ? QPen(design_.border, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                            : QPen(Qt::NoPen));
    painter.setBrush(design_.fill.isValid() ? QBrush(design_.fill) : QBrush(Qt::NoBrush));
    if (design_.rounded)
        painter.drawRoundedRect(box, radius, radius);
    else
        painter.drawRect(box);
}
