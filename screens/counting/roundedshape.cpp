/*
 * Paints a rounded rectangle from the fill, border colour and border width fixed at construction;
 * paintEvent reads them afresh at each repaint.
 */
#include "roundedshape.h"

#include <QPainter>

#include <algorithm>

RoundedShape::RoundedShape(const QString &name, const QRect &geometry, std::optional<QColor> fill,
                           const QColor &border, int borderWidth, QWidget *parent)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth) {
    setObjectName(name);
    setGeometry(geometry);
    // Lets mouse events through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the place: its pen runs along a rectangle shrunk
    // by half the pen's width.
    const qreal half = borderWidth_ / 2.0;
    const QRectF outline = QRectF(rect()).adjusted(half, half, -half, -half);
    // A sixth of the shorter side, at most 16: a side of 60 gives 10, and from 96 upwards the
    // corners stay at 16.
    const qreal radius = std::min<qreal>(16.0, std::min(width(), height()) / 6.0);
    painter.setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : QPen(Qt::NoPen));
    painter.setBrush(fill_ ? QBrush(*fill_) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(outline, radius, radius);
}
