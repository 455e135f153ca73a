#include "desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace desktop {

QString run(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<WindowId> windowsNamed(const QString &pattern) {
    QList<WindowId> result;
    const QString out =
        run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern});
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        result << line.trimmed().toULongLong();
    return result;
}

WindowId waitForWindow(const QString &pattern, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const QList<WindowId> found = windowsNamed(pattern);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return 0;
}

bool exists(WindowId window) {
    const QString out = run(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    return out.contains(QLatin1String("IsViewable"));
}

bool waitForWindowGone(WindowId window, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (!exists(window))
            return true;
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

QString name(WindowId window) {
    QString out = run(QStringLiteral("xdotool"), {"getwindowname", QString::number(window)});
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

QRect geometry(WindowId window) {
    const QString out = run(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    const auto field = [&](const char *label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        return re.match(out).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

WindowId transientFor(WindowId window) {
    const QString out =
        run(QStringLiteral("xprop"), {"-id", QString::number(window), "WM_TRANSIENT_FOR"});
    const QRegularExpression re(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QString hex = re.match(out).captured(1);
    return hex.isEmpty() ? 0 : hex.mid(2).toULongLong(nullptr, 16);
}

QList<QSize> iconSizes(WindowId window) {
    // Read as plain numbers: each image is its width, its height, then its pixels.
    const QString out = run(QStringLiteral("xprop"), {"-id", QString::number(window), "-notype",
                                                      "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    const qsizetype equals = out.indexOf(u'=');
    if (equals < 0)
        return {};
    const QStringList numbers = out.mid(equals + 1).split(u',', Qt::SkipEmptyParts);
    QList<QSize> sizes;
    for (qsizetype i = 0; i + 1 < numbers.size();) {
        const QSize size(numbers[i].trimmed().toInt(), numbers[i + 1].trimmed().toInt());
        if (size.isEmpty())
            break;
        sizes.append(size);
        i += 2 + qsizetype(size.width()) * size.height();
    }
    return sizes;
}

static QStringList at(QPoint p) {
    return {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
}

void click(QPoint screenPoint) {
    run(QStringLiteral("xdotool"), at(screenPoint) + QStringList{"sleep", "0.05", "click", "1"});
}

void drag(QPoint from, QPoint to, bool withAlt) {
    QStringList args;
    if (withAlt)
        args << "keydown"
             << "alt"
             << "keydown"
             << "super";
    args << at(from) << "mousedown"
         << "1"
         << "sleep"
         << "0.1";
    args << "mousemove" << QString::number((from.x() + to.x()) / 2)
         << QString::number((from.y() + to.y()) / 2) << "sleep"
         << "0.1";
    args << at(to) << "sleep"
         << "0.2"
         << "mouseup"
         << "1";
    if (withAlt)
        args << "keyup"
             << "super"
             << "keyup"
             << "alt";
    run(QStringLiteral("xdotool"), args);
}

void key(const QString &keys) {
    run(QStringLiteral("xdotool"), {"key", keys});
}

bool waitUntilDrawn(WindowId window, int timeoutMs) {
    const QString file =
        QDir(QDir::tempPath()).filePath(QStringLiteral("kelvaro-window-%1.png").arg(window));
    QElapsedTimer clock;
    clock.start();
    bool drawn = false;
    do {
        run(QStringLiteral("import"), {"-window", QString::number(window), file});
        const QImage image(file);
        for (int y = 0; !drawn && y < image.height(); ++y)
            for (int x = 0; !drawn && x < image.width(); ++x)
                drawn = image.pixel(x, y) != image.pixel(0, 0);
        if (!drawn)
            QThread::msleep(20);
    } while (!drawn && clock.elapsed() < timeoutMs);
    QFile::remove(file);
    return drawn;
}

void screenshot(const QString &name) {
    QDir().mkpath(QStringLiteral(KELVARO_SCREENSHOT_DIR));
    run(QStringLiteral("import"),
        {"-window", "root", QStringLiteral(KELVARO_SCREENSHOT_DIR "/%1.png").arg(name)});
}

void screenshotWindow(const QString &name, WindowId window) {
    QDir().mkpath(QStringLiteral(KELVARO_SCREENSHOT_DIR));
    run(QStringLiteral("import"), {"-frame", "-window", QString::number(window),
                                   QStringLiteral(KELVARO_SCREENSHOT_DIR "/%1.png").arg(name)});
}

} // namespace desktop
