#pragma once

#include "board.h"
#include "tablescreen.h"
#include "twips.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

// Where the multiplication screen's tiles and answer slots stand, read from
// its design, and what a slot shows, for the tests that drag on that screen.
// `origin` is where the screen's client area begins (on the screen, or (0, 0)
// in a picture of the window alone) and `scale` its device pixel ratio.
namespace tableboard {

// The middle of a place of the screen's design (in twips), in device pixels.
inline QPoint centre(QPoint origin, qreal scale, const QRect &twipsPlace) {
    const QRect r =
        twipsRect(twipsPlace.x(), twipsPlace.y(), twipsPlace.width(), twipsPlace.height());
    return origin + (QPointF(r.center()) * scale).toPoint();
}

inline QPoint tile(QPoint origin, qreal scale, int number) {
    return centre(origin, scale, board::tilePlace(TableScreen::boardDesign(), number));
}

// The place of the answer slot of problem row 1 to 10 in the screen's design.
inline QRect slotPlace(int row) {
    const board::BoardDesign design = TableScreen::boardDesign();
    for (const board::SlotDesign &slot : design.answerSlots)
        if (slot.element == board::slotOfRow(row))
            return slot.place;
    qFatal("the multiplication table has no slot for row %d", row);
}

inline QPoint slotOfRow(QPoint origin, qreal scale, int row) {
    return centre(origin, scale, slotPlace(row));
}

// Whether the answer slot of `row` shows text in `shot`: more than 20 dark
// pixels inside it, 3 pixels in from its border.
inline bool slotShowsText(const QImage &shot, QPoint origin, qreal scale, int row) {
    const QRect place = slotPlace(row);
    const QRect r = twipsRect(place.x(), place.y(), place.width(), place.height());
    const QRect inside =
        QRect(origin + (QPointF(r.topLeft()) * scale).toPoint(), r.size() * scale)
            .adjusted(int(3 * scale), int(3 * scale), -int(3 * scale), -int(3 * scale));
    int dark = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++dark;
    return dark > 20;
}

} // namespace tableboard
