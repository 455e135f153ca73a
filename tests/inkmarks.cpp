/*
 * Measures drawings by their pixels: how many separate dark marks one holds, where two of them
 * differ, and whether such a difference keeps clear of an edge. The functions share no state and
 * read converted copies, so the caller's images stay as they were. The rectangle
 * differenceBounds() returns can go straight to liesInside(), a null one standing for no
 * difference.
 */
#include "inkmarks.h"

#include <QColor>

#include <algorithm>
#include <vector>

namespace ink {

int countMarks(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    std::vector<char> dark(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            dark[std::size_t(y) * width + x] = line[x] < 128;
    }
    int marks = 0;
    std::vector<int> pending;
    for (int start = 0; start < int(dark.size()); ++start) {
        if (!dark[start])
            continue;
        ++marks;
        // Cleared when queued, not when taken out, so a pixel enters `pending` once and its mark
        // is counted once.
        dark[start] = 0;
        pending.push_back(start);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            const int x = at % width;
            const int y = at / width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // Without this test a step left from column 0 would land on the last pixel of
                    // the row above.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const int next = ny * width + nx;
                    if (dark[next]) {
                        dark[next] = 0;
                        pending.push_back(next);
                    }
                }
        }
    }
    return marks;
}

QRect differenceBounds(const QImage &drawn, const QImage &without) {
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = without.convertToFormat(QImage::Format_RGB32);
    // Drawings of different sizes count as differing over the whole of the first.
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size());
    // A step of a sixth of the scale between the colours: the faintest edge
    // pixels of smoothed text are not taken for ink.
    constexpr int kClear = 42;
    QRect bounds;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            const int step = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            // The largest channel difference decides, so a change in blue alone is enough.
            if (step >= kClear)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool liesInside(const QRect &ink, QSize control) {
    // A 10 x 6 control leaves columns 1 to 8 and rows 1 to 4. A null rectangle is not contained,
    // so no ink gives false.
    return QRect(QPoint(1, 1), control - QSize(2, 2)).contains(ink);
}

} // namespace ink
