// outline each character of a string separately (Latin/digits), positions from font advances
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <cstdio>
// Writes a coordinate with at most two decimals and no trailing zeros: 12.50 becomes "12.5" and
// 3.00 becomes "3".
static QString num(double v) {
    QString s = QString::number(v, 'f', 2);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    // A small negative such as -0.004 rounds to "-0.00" and is stripped to "-0".
    if (s == "-0")
        s = "0";
    return s;
}
static QString pathD(const QPainterPath &path, double dx, double dy) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        auto e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            // A new move ends the previous outline, so that one is closed first; the last outline
            // is closed at the return.
            if (i)
                d += "Z";
            d += "M" + num(e.x + dx) + " " + num(e.y + dy);
        } else if (e.type == QPainterPath::LineToElement)
            d += "L" + num(e.x + dx) + " " + num(e.y + dy);
        else {
            // Qt stores a cubic curve as three elements: this one holds the first control point,
            // the next two the second control point and the end point. The index then skips those
            // two.
            auto c2 = path.elementAt(i + 1), p = path.elementAt(i + 2);
            d += "C" + num(e.x + dx) + " " + num(e.y + dy) + " " + num(c2.x + dx) + " " +
                 num(c2.y + dy) + " " + num(p.x + dx) + " " + num(p.y + dy);
            i += 2;
        }
    }
    return d + "Z";
}
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // usage: glyphs fontfile pixelsize text [extra-spacing] [whole]
    QRawFont raw(QString::fromLocal8Bit(argv[1]), 100);
    // The file supplies only the family and style names; the outlines come from the font Qt
    // matches to them.
    QFont f(raw.familyName());
    f.setStyleName(raw.styleName());
    f.setPixelSize(atoi(argv[2]));
    f.setHintingPreference(QFont::PreferNoHinting);
    double sp = argc > 4 ? atof(argv[4]) : 0;
    QString t = QString::fromUtf8(argv[3]);
    QFontMetricsF fm(f);
    // The presence of the fifth argument selects this mode, whatever its value, and the extra
    // spacing is not applied.
    if (argc > 5) { // whole string shaped as one run
        QPainterPath p;
        p.addText(0, 0, f, t);
        QRectF b = p.boundingRect();
        printf("WHOLE %s %s %s %s\t%s\n", qPrintable(num(b.x())), qPrintable(num(b.y())),
               qPrintable(num(b.width())), qPrintable(num(b.height())), qPrintable(pathD(p, 0, 0)));
        return 0;
    }
    double x = 0;
    for (int i = 0; i < t.size(); ++i) {
        QPainterPath p;
        // The pen position is already part of the outline, so pathD() gets no offset.
        p.addText(x, 0, f, t.mid(i, 1));
        QRectF b = p.boundingRect();
        printf("%s %s %s %s %s\t%s\n", qPrintable(t.mid(i, 1)), qPrintable(num(b.x())),
               qPrintable(num(b.y())), qPrintable(num(b.width())), qPrintable(num(b.height())),
               qPrintable(pathD(p, 0, 0)));
        // The pen moves by the font's advance, not the width of the outline, which keeps the side
        // bearings.
        x += fm.horizontalAdvance(t.mid(i, 1)) + sp;
    }
    // The spacing after the last character is taken off: three advances of 10 with spacing 2 leave
    // x at 36 and print 34. It goes to stderr, apart from the path lines.
    fprintf(stderr, "total advance %.2f\n", x - sp);
}
