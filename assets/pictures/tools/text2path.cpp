// outline text to SVG path data with Qt's own shaping
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <cstdio>
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // usage: text2path fontfile pixelsize text [letterspacing]
    QRawFont raw(QString::fromLocal8Bit(argv[1]), 100);
    QFont f(raw.familyName());
    f.setStyleName(raw.styleName());
    f.setPixelSize(atoi(argv[2]));
    // The spacing is in pixels and is part of the font, so it also counts in the bounding box.
    if (argc > 4)
        f.setLetterSpacing(QFont::AbsoluteSpacing, atof(argv[4]));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    QPainterPath path;
    path.addText(0, 0, f, QString::fromUtf8(argv[3]));
    QRectF b = path.boundingRect();
    // Printed to stderr so that stdout carries the path data alone. The x and y tell where the
    // outline lay relative to the text's origin before it is moved.
    fprintf(stderr, "family=%s style=%s bbox x=%.2f y=%.2f w=%.2f h=%.2f\n",
            qPrintable(raw.familyName()), qPrintable(raw.styleName()), b.x(), b.y(), b.width(),
            b.height());
    // normalise so bbox starts at 0,0
    QString d;
    // There are always two decimals, so the zeros of a whole number are protected by the point:
    // 100.00 becomes "100" and 12.50 becomes "12.5".
    auto num = [](double v) {
        return QString::number(v, 'f', 2).remove(QRegularExpression("\\.?0+$"));
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        auto e = path.elementAt(i);
        // Text above the baseline has negative y; with a box top of -30, a point at -30 moves to
        // 0.
        double x = e.x - b.x(), y = e.y - b.y();
        if (e.type == QPainterPath::MoveToElement) {
            if (i)
                d += "Z";
            d += "M" + num(x) + " " + num(y);
        } else if (e.type == QPainterPath::LineToElement)
            d += "L" + num(x) + " " + num(y);
        else if (e.type == QPainterPath::CurveToElement) {
            // The second control point and the end point sit in the next two elements and need the
            // same shift as the first.
            auto c2 = path.elementAt(i + 1), p = path.elementAt(i + 2);
            d += "C" + num(x) + " " + num(y) + " " + num(c2.x - b.x()) + " " + num(c2.y - b.y()) +
                 " " + num(p.x - b.x()) + " " + num(p.y - b.y());
            i += 2;
        }
    }
    d += "Z";
    printf("%s\n", qPrintable(d));
    return 0;
}
