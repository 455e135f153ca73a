#include "windowframe.h"

#include <QImage>

namespace desktop {

QMargins frameExtents(WindowId window) {
    // The property lists left, right, top, bottom.
    const QList<quint32> extents = cardinals(window, QStringLiteral("_NET_FRAME_EXTENTS"));
    if (extents.size() != 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect visibleFrame(WindowId window) {
    return geometry(window).marginsAdded(frameExtents(window));
}

Span titleTextSpan(WindowId window) {
    const QRect client = geometry(window);
    const QRect frame = client.marginsAdded(frameExtents(window));
    const QRect bar(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
    if (bar.isEmpty())
        return {};
    const QImage shot = grabRect(bar);
    if (shot.isNull() || shot.size() != bar.size())
        return {};

    // The bar's colour is that of its middle left; text is much darker.
    const int mid = bar.height() / 2;
    const int background = qGray(shot.pixel(4, mid));
    const auto darkColumn = [&](int x) {
        for (int y = 2; y < bar.height() - 2; ++y)
            if (qGray(shot.pixel(x, y)) < background - 90)
                return true;
        return false;
    };
    // Letters and the blanks between words stand closer than this.
    constexpr int kGap = 16;
    Span span;
    int lastDark = -1;
    for (int x = 2; x < bar.width() - 2; ++x) {
        if (!darkColumn(x))
            continue;
        if (span.isEmpty()) {
            span.left = bar.left() + x;
        } else if (x - lastDark > kGap) {
            break;
        }
        span.right = bar.left() + x;
        lastDark = x;
    }
    return span;
}

void screenshotFrame(const QString &name, WindowId window) {
    screenshotRect(name, visibleFrame(window));
}

} // namespace desktop
