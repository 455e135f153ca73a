#include "windowframe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace desktop {

QRect screenGeometry() {
    const QString out = run(QStringLiteral("xwininfo"), {"-root"});
    const auto field = [&](const char *label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(\\d+)").arg(QLatin1String(label)));
        return re.match(out).captured(1).toInt();
    };
    return {0, 0, field("Width"), field("Height")};
}

QMargins frameExtents(WindowId window) {
    const QString out = run(QStringLiteral("xprop"),
                            {"-id", QString::number(window), "-notype", "_NET_FRAME_EXTENTS"});
    const QRegularExpression re(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return {};
    // The property lists left, right, top, bottom.
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                    m.captured(4).toInt());
}

QRect frameGeometry(WindowId window) {
    return geometry(window).marginsAdded(frameExtents(window));
}

Span titleTextSpan(WindowId window) {
    const QRect client = geometry(window);
    const QRect frame = client.marginsAdded(frameExtents(window));
    const QRect bar(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
    if (bar.isEmpty())
        return {};
    const QString file =
        QDir(QDir::tempPath()).filePath(QStringLiteral("kelvaro-title-%1.png").arg(window));
    run(QStringLiteral("import"), {"-window", "root", file});
    const QImage shot(file);
    QFile::remove(file);
    if (shot.isNull())
        return {};

    // The bar's colour is that of its middle left; text is much darker.
    const int background = qGray(shot.pixel(bar.left() + 4, bar.center().y()));
    const auto darkColumn = [&](int x) {
        for (int y = bar.top() + 2; y < bar.bottom() - 1; ++y)
            if (qGray(shot.pixel(x, y)) < background - 90)
                return true;
        return false;
    };
    // Letters and the blanks between words stand closer than this.
    constexpr int kGap = 16;
    Span span;
    int lastDark = -1;
    for (int x = bar.left() + 2; x < bar.right() - 1; ++x) {
        if (!darkColumn(x))
            continue;
        if (span.isEmpty()) {
            span.left = x;
        } else if (x - lastDark > kGap) {
            break;
        }
        span.right = x;
        lastDark = x;
    }
    return span;
}

void screenshotFrame(const QString &name, WindowId window) {
    const QString file =
        QDir(QDir::tempPath()).filePath(QStringLiteral("kelvaro-frame-%1.png").arg(window));
    run(QStringLiteral("import"), {"-window", "root", file});
    const QImage shot(file);
    QFile::remove(file);
    QDir().mkpath(QStringLiteral(KELVARO_SCREENSHOT_DIR));
    shot.copy(frameGeometry(window))
        .save(QStringLiteral(KELVARO_SCREENSHOT_DIR "/%1.png").arg(name));
}

} // namespace desktop
