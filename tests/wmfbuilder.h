#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <initializer_list>

// How a device-independent bitmap is laid out.
struct DibFormat {
    int bits = 24;          // 1, 4 or 8 with a colour table of the image's colours; 16, 24, 32
    bool bitFields = false; // 16 or 32 bits by `masks` (red, green, blue)
    quint32 masks[3] = {0, 0, 0};
    bool core = false;    // the old 12-byte header, with 3-byte colour entries
    bool topDown = false; // a negative height: the top row first
};

// Writes Windows metafiles record by record: the pictures the loader's tests
// read and the fuzzer's seeds. Each record is written as the format lays it
// out (parameters in reverse order, 16-bit words, little-endian); `raw` lets a
// test write a record that lies.
class WmfBuilder {
public:
    // A record of `function` with these parameter words.
    WmfBuilder &record(quint16 function, std::initializer_list<int> words);
    WmfBuilder &record(quint16 function, const QList<int> &words);
    // Bytes appended as they are, for records whose lengths lie.
    WmfBuilder &raw(const QByteArray &bytes);

    WmfBuilder &setWindowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfBuilder &setWindowExt(int x, int y) { return record(0x020C, {y, x}); }
    WmfBuilder &setMapMode(int mode) { return record(0x0103, {mode}); }
    WmfBuilder &setBkMode(int mode) { return record(0x0102, {mode}); }
    WmfBuilder &setPolyFillMode(int mode) { return record(0x0106, {mode}); }
    WmfBuilder &setTextColor(QRgb rgb);
    WmfBuilder &setTextAlign(int align) { return record(0x012E, {align}); }
    WmfBuilder &createPen(int style, int width, QRgb rgb);
    WmfBuilder &createBrush(int style, QRgb rgb, int hatch = 0);
    WmfBuilder &createFont(int height, const QByteArray &face, int charset = 0, int weight = 400);
    WmfBuilder &createPalette() { return record(0x00F7, {0x300, 0}); }
    WmfBuilder &selectObject(int index) { return record(0x012D, {index}); }
    WmfBuilder &deleteObject(int index) { return record(0x01F0, {index}); }
    WmfBuilder &saveDc() { return record(0x001E, {}); }
    WmfBuilder &restoreDc(int which) { return record(0x0127, {which}); }
    WmfBuilder &moveTo(int x, int y) { return record(0x0214, {y, x}); }
    WmfBuilder &lineTo(int x, int y) { return record(0x0213, {y, x}); }
    WmfBuilder &rectangle(const QRect &r);
    WmfBuilder &ellipse(const QRect &r);
    WmfBuilder &roundRect(const QRect &r, int cornerWidth, int cornerHeight);
    WmfBuilder &arc(quint16 function, const QRect &r, QPoint start, QPoint end);
    WmfBuilder &polygon(const QList<QPoint> &points) { return poly(0x0324, points); }
    WmfBuilder &polyline(const QList<QPoint> &points) { return poly(0x0325, points); }
    WmfBuilder &polyPolygon(const QList<QList<QPoint>> &polygons);
    WmfBuilder &textOut(QPoint at, const QByteArray &text);
    WmfBuilder &extTextOut(QPoint at, const QByteArray &text, int options = 0,
                           const QRect &rect = {});
    // StretchDIB of `image` (drawn as a 24-bit bottom-up bitmap) over `target`.
    WmfBuilder &stretchDib(const QRect &target, const QImage &image);
    WmfBuilder &dibStretchBlt(const QRect &target, const QImage &image);
    WmfBuilder &dibBitBlt(QPoint at, const QImage &image);
    WmfBuilder &dibPatternBrush(const QImage &image);

    // The whole file: the metafile header, the records, and the end record.
    QByteArray plain(int objects, bool withEnd = true) const;
    // The same after a placeable header with this bounding box and units per inch.
    QByteArray placeable(const QRect &box, int unitsPerInch, int objects,
                         bool withEnd = true) const;

    static QByteArray dib(const QImage &image, const DibFormat &format = {});
    // StretchDIB of a bitmap already laid out, `size` pixels, over `target`.
    WmfBuilder &stretchDib(const QRect &target, QSize size, const QByteArray &dib);
    // The same with the colour table's use given: 1 for indices into the
    // logical palette (DIB_PAL_COLORS) instead of colours.
    WmfBuilder &stretchDib(const QRect &target, QSize size, const QByteArray &dib, int usage);
    // DibCreatePatternBrush of a bitmap already laid out.
    WmfBuilder &dibPatternBrush(const QByteArray &dib, int usage = 0);

private:
    WmfBuilder &poly(quint16 function, const QList<QPoint> &points);

    QByteArray records_;
    int largest_ = 3;
};

// One of each kind of record the reader draws, in a small plain and placeable
// pair: the seeds the fuzzer starts from and the pictures the tests read.
QList<std::pair<QString, QByteArray>> sampleMetafiles();
