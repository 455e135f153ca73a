#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Measures of the ink a caption leaves on the screen.
namespace ink {

// The separate marks of dark ink in a drawing of dark text on a light ground:
// the groups of pixels darker than mid-grey that touch one another, at a side
// or at a corner (a dot touching its letter only at a corner already reads as
// part of it).
int countMarks(const QImage &image);

// The bounds of the pixels where two drawings of the same size differ clearly,
// the faint edge of smoothed text left out.
QRect differenceBounds(const QImage &drawn, const QImage &without);

// Whether ink of the bounds keeps off the outermost pixels of a control of the
// size: ink there reaches the control's edge and may run on past it.
bool liesInside(const QRect &ink, QSize control);

} // namespace ink
