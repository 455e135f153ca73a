#pragma once

#include <QRect>
#include <QSize>

// The layout tables are in twips: 1440 to the inch, 15 to a pixel at 96 dpi.
// Qt's device-pixel ratio takes care of screens with a finer grain.
constexpr int kTwipsPerPixel = 15;

// A position in twips as the nearest pixel (halves away from zero).
constexpr int twips(int value) {
    return (value >= 0 ? value + kTwipsPerPixel / 2 : value - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr QSize twipsSize(int width, int height) {
    return {twips(width), twips(height)};
}

// A control's place. Each edge is rounded on its own (the right edge from
// left + width), so controls that touch in the design touch on the screen,
// and never overlap, whatever their twips round to.
constexpr QRect twipsRect(int left, int top, int width, int height) {
    const int x = twips(left);
    const int y = twips(top);
    return {x, y, twips(left + width) - x, twips(top + height) - y};
}

// A font size in points as a pixel size at 96 dpi, so that text keeps the same
// proportions to the twip-sized controls whatever dpi the desktop reports.
constexpr int pointsToPixels(double points) {
    return static_cast<int>(points * 96.0 / 72.0 + 0.5);
}
