// render SVGs with QSvgRenderer into PNGs
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
// Returns 2 when arguments are missing and 1 when the SVG cannot be loaded.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // usage: render file.svg WxH outname [bg]
    if (argc < 4)
        return 2;
    QSvgRenderer r(QString::fromLocal8Bit(argv[1]));
    if (!r.isValid()) {
        fprintf(stderr, "INVALID %s\n", argv[1]);
        return 1;
    }
    int w, h;
    sscanf(argv[2], "%dx%d", &w, &h);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled even when the background is
    // transparent.
    img.fill(argc > 4 ? QColor(argv[4]) : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is stretched to the whole image, so a WxH of other proportions than the view box
    // distorts it.
    r.render(&p);
    p.end();
    img.save(QString::fromLocal8Bit(argv[3]));
    printf("ok %s -> %s (viewBox %g %g %g %g)\n", argv[1], argv[3], r.viewBoxF().x(),
           r.viewBoxF().y(), r.viewBoxF().width(), r.viewBoxF().height());
    return 0;
}
