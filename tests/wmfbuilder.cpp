/*
 * Builds Windows metafiles in memory as test pictures. Drawing calls append their record to
 * records_ and return the builder, so they chain in the order of playback, while largest_ follows
 * the biggest record for the header. dib() encodes an image as a bitmap with its header, which the
 * bitmap records carry after their parameters. plain() puts the file header before the records
 * gathered so far, and placeable() puts a second header before that; neither changes the builder,
 * so one builder can give several files. sampleMetafiles() uses all this to make a named set of
 * pictures.
 */
#include "wmfbuilder.h"

#include "fixturebytes.h"

#include <QtEndian>

#include <bit>

namespace {

// A colour as the two words of a COLORREF: 0x00BBGGRR.
QList<int> colourWords(QRgb rgb) {
    // The low word goes first: qRgb(255, 200, 0) becomes 0x0000C8FF and so the words 0xC8FF and 0.
    const quint32 ref = quint32(qRed(rgb)) | quint32(qGreen(rgb)) << 8 | quint32(qBlue(rgb)) << 16;
    return {int(ref & 0xFFFF), int(ref >> 16)};
}

// Pairs bytes into words, low byte first, with a zero added to an odd length: "abc" gives 0x6261
// and 0x0063. The casts to quint8 keep bytes from 0x80 up from being sign-extended into the high
// half.
QList<int> wordsOf(const QByteArray &bytes) {
    QByteArray padded = bytes;
    if (padded.size() % 2)
        padded.append('\0');
    QList<int> words;
    for (qsizetype i = 0; i < padded.size(); i += 2)
        words.append(quint8(padded[i]) | quint8(padded[i + 1]) << 8);
    return words;
}

// A channel's eight bits packed into the bits of `mask`.
quint32 packed(int value, quint32 mask) {
    // Without a set bit the shift would be 32, which is undefined for a 32-bit value.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const quint32 max = mask >> shift;
    // Scales 0..255 to 0..max, rounding to the nearest, and only then shifts. With mask 0x7C00,
    // max is 31 and shift 10: 128 gives (3968 + 127) / 255 = 16, placed as 0x4000. The mask's bits
    // must be adjacent.
    return (quint32(value) * max + 127) / 255 << shift;
}

} // namespace

WmfBuilder &WmfBuilder::record(quint16 function, std::initializer_list<int> words) {
    return record(function, QList<int>(words));
}

WmfBuilder &WmfBuilder::record(quint16 function, const QList<int> &words) {
    // A record's size is counted in words and includes its own two words and the function's one,
    // so a record without parameters has size 3.
    const int size = 3 + int(words.size());
    put32(records_, quint32(size));
    put16(records_, function);
    for (const int word : words)
        put16(records_, word);
    largest_ = std::max(largest_, size);
    return *this;
}

// Takes the bytes as they are: the caller supplies the size and function words too, and largest_
// does not learn of them. An odd number of bytes would put the records after it off the word
// boundary.
WmfBuilder &WmfBuilder::raw(const QByteArray &bytes) {
    records_.append(bytes);
    return *this;
}

WmfBuilder &WmfBuilder::setTextColor(QRgb rgb) {
    return record(0x0209, colourWords(rgb));
}

// A pen's width is stored as a point, of which only x counts; the zero is its y.
WmfBuilder &WmfBuilder::createPen(int style, int width, QRgb rgb) {
    return record(0x02FA, QList<int>{style, width, 0} + colourWords(rgb));
}

WmfBuilder &WmfBuilder::createBrush(int style, QRgb rgb, int hatch) {
    return record(0x02FC, QList<int>{style} + colourWords(rgb) + QList<int>{hatch});
}

WmfBuilder &WmfBuilder::createFont(int height, const QByteArray &face, int charset, int weight) {
    // The face name field holds 32 bytes with its terminator, so a longer name is cut to 31.
    QByteArray name = face.left(31);
    name.append('\0');
    // The character set is the high byte of its word, the low one being the strike-out flag: 178
    // is written as 0xB200.
    return record(0x02FB,
                  QList<int>{height, 0, 0, 0, weight, 0, charset << 8, 0, 0} + wordsOf(name));
}

WmfBuilder &WmfBuilder::rectangle(const QRect &r) {
    // Parameters are stored last first, so bottom comes before left. QRect's bottom() and right()
    // are the last rows and columns inside, hence the + 1: QRect(10, 10, 100, 60) gives 70, 110,
    // 10, 10.
    return record(0x041B, {r.bottom() + 1, r.right() + 1, r.top(), r.left()});
}

WmfBuilder &WmfBuilder::ellipse(const QRect &r) {
    return record(0x0418, {r.bottom() + 1, r.right() + 1, r.top(), r.left()});
}

WmfBuilder &WmfBuilder::roundRect(const QRect &r, int cornerWidth, int cornerHeight) {
    return record(0x061C,
                  {cornerHeight, cornerWidth, r.bottom() + 1, r.right() + 1, r.top(), r.left()});
}

// Arcs, pies and chords share this layout and differ in the function number, which the caller
// picks. The end point is stored before the start, and y before x.
WmfBuilder &WmfBuilder::arc(quint16 function, const QRect &r, QPoint start, QPoint end) {
    return record(function, {end.y(), end.x(), start.y(), start.x(), r.bottom() + 1, r.right() + 1,
                             r.top(), r.left()});
}

WmfBuilder &WmfBuilder::poly(quint16 function, const QList<QPoint> &points) {
    // Here the order is not reversed: the count comes first, then the points from first to last, x
    // before y.
    QList<int> words{int(points.size())};
    for (const QPoint &p : points)
        words << p.x() << p.y();
    return record(function, words);
}

WmfBuilder &WmfBuilder::polyPolygon(const QList<QList<QPoint>> &polygons) {
    // All the point counts come before the first point, so a reader can tell where each polygon
    // starts. Two polygons of four points take 1 + 2 + 16 = 19 words.
    QList<int> words{int(polygons.size())};
    for (const auto &polygon : polygons)
        words << int(polygon.size());
    for (const auto &polygon : polygons)
        for (const QPoint &p : polygon)
            words << p.x() << p.y();
    return record(0x0538, words);
}

WmfBuilder &WmfBuilder::textOut(QPoint at, const QByteArray &text) {
    // The count is in bytes, not words, so the padding of an odd text is not taken for a
    // character: "Kelvaro 123" has count 11 and takes six words. The position follows the text.
    return record(0x0521,
                  QList<int>{int(text.size())} + wordsOf(text) + QList<int>{at.y(), at.x()});
}

WmfBuilder &WmfBuilder::extTextOut(QPoint at, const QByteArray &text, int options,
                                   const QRect &rect) {
    QList<int> words{at.y(), at.x(), int(text.size()), options};
    // The rectangle is stored only with the opaque (2) or clipped (4) option; without them a
    // reader expects the text right here, and `rect` is ignored. Its corners go left, top, right,
    // bottom.
    if (options & 0x0006)
        words << rect.left() << rect.top() << rect.right() + 1 << rect.bottom() + 1;
    return record(0x0A32, words + wordsOf(text));
}

QByteArray WmfBuilder::dib(const QImage &picture, const DibFormat &format) {
    // In this format pixels read back with full alpha, so equal colours compare equal in the
    // palette lookups.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    if (format.bits <= 8) {
        // Collects the colours in order of first appearance, row by row from the top; a pixel's
        // index is its colour's place in this list.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!palette.contains(image.pixel(x, y)))
                    palette.append(image.pixel(x, y));
        // An index beyond the bit depth would spill into the neighbouring pixels' bits.
        Q_ASSERT(palette.size() <= (1 << format.bits));
        // The old header has no colour count: its table is always full.
        while (format.core && palette.size() < (1 << format.bits))
            palette.append(qRgb(0, 0, 0));
    }
    quint32 masks[3] = {format.masks[0], format.masks[1], format.masks[2]};
    if (!format.bitFields && format.bits == 16) {
        // Sixteen bits without masks of their own mean five bits a channel, with the top bit
        // unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (!format.bitFields) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    // Rows are padded to a multiple of four bytes: two pixels of 24 bits make (48 + 31) / 32 * 4 =
    // 8 bytes, six of them used.
    const int stride = (image.width() * format.bits + 31) / 32 * 4;
    QByteArray out;
    if (format.core) {
        // The old header is 12 bytes long and has 16-bit sizes.
        put32(out, 12);
        put16(out, image.width());
        put16(out, image.height());
        put16(out, 1);
        put16(out, format.bits);
    } else {
        put32(out, 40);
        put32(out, quint32(image.width()));
        // A negative height tells the reader that the top row comes first; it must agree with the
        // row order chosen in the pixel loop.
        put32(out, quint32(format.topDown ? -image.height() : image.height()));
        put16(out, 1);
        put16(out, format.bits);
        put32(out, format.bitFields ? 3 : 0);
        put32(out, quint32(stride * image.height()));
        put32(out, 2835);
        put32(out, 2835);
        // The colour count lets the table stop short: four colours at 4 bits take four entries,
        // not sixteen. Above 8 bits the palette is empty and this is 0.
        put32(out, quint32(palette.size()));
        put32(out, 0);
        if (format.bitFields)
            for (const quint32 mask : masks)
                put32(out, mask);
    }
    for (const QRgb c : palette) {
        // Table entries run blue, green, red; the newer header adds a fourth, unused byte to each.
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        if (!format.core)
            out.append('\0');
    }
    for (int row = 0; row < image.height(); ++row) {
        // Bottom row first unless topDown: with a height of 2, the first row written is y = 1.
        const int y = format.topDown ? row : image.height() - 1 - row;
        // Zeroed, because the indexed formats OR their bits in and the padding is never written.
        QByteArray line(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const quint32 value = packed(qRed(pixel), masks[0]) | packed(qGreen(pixel), masks[1]) |
                                  packed(qBlue(pixel), masks[2]);
            switch (format.bits) {
            case 1:
            case 4:
            case 8: {
                const int index = int(palette.indexOf(pixel));
                const int bit = x * format.bits;
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0; at 1 bit, x = 1 is shifted by 6.
                line[bit / 8] = char(line[bit / 8] | index << (8 - format.bits - bit % 8));
                break;
            }
            case 16:
                line[2 * x] = char(value & 0xFF);
                line[2 * x + 1] = char(value >> 8);
                break;
            case 24:
                // The byte order is fixed at this depth, so the masks play no part.
                line[3 * x] = char(qBlue(pixel));
                line[3 * x + 1] = char(qGreen(pixel));
                line[3 * x + 2] = char(qRed(pixel));
                break;
            case 32:
                // Low byte first: with the default masks the bytes are blue, green, red and 0.
                for (int i = 0; i < 4; ++i)
                    line[4 * x + i] = char((value >> (8 * i)) & 0xFF);
                break;
            }
        }
        out.append(line);
    }
    return out;
}

WmfBuilder &WmfBuilder::stretchDib(const QRect &target, QSize size, const QByteArray &bitmap) {
    // The raster operation's low word comes first, making 0x00CC0020. The two zeros after the
    // source size are the source's origin, so the source is taken from its corner. `size` is given
    // apart from the bitmap and is not compared with its header.
    const QList<int> words{0x0020,
                           0x00CC, // SRCCOPY
                           0,      // DIB_RGB_COLORS
                           size.height(),
                           size.width(),
                           0,
                           0,
                           target.height(),
                           target.width(),
                           target.top(),
                           target.left()};
    return record(0x0F43, words + wordsOf(bitmap));
}

WmfBuilder &WmfBuilder::stretchDib(const QRect &target, const QImage &image) {
    const QList<int> words{0x0020,
                           0x00CC, // SRCCOPY
                           0,      // DIB_RGB_COLORS
                           image.height(),
                           image.width(),
                           0,
                           0,
                           target.height(),
                           target.width(),
                           target.top(),
                           target.left()};
    return record(0x0F43, words + wordsOf(dib(image)));
}

WmfBuilder &WmfBuilder::dibStretchBlt(const QRect &target, const QImage &image) {
    // Laid out like stretchDib's record but without the word for colour usage.
    const QList<int> words{0x0020, 0x00CC,          image.height(), image.width(), 0,
                           0,      target.height(), target.width(), target.top(),  target.left()};
    return record(0x0B41, words + wordsOf(dib(image)));
}

WmfBuilder &WmfBuilder::dibBitBlt(QPoint at, const QImage &image) {
    // The two zeros are the source's origin. There is one size for source and target, so the
    // picture is not scaled.
    const QList<int> words{0x0020, 0x00CC, 0, 0, image.height(), image.width(), at.y(), at.x()};
    return record(0x0940, words + wordsOf(dib(image)));
}

WmfBuilder &WmfBuilder::dibPatternBrush(const QImage &image) {
    // Style 5 marks a brush made from a device-independent bitmap; the 0 says that its colour
    // table holds RGB values.
    return record(0x0142, QList<int>{5, 0} + wordsOf(dib(image)));
}

QByteArray WmfBuilder::plain(int objects, bool withEnd) const {
    // The end record goes into a copy, so the builder can still take more records or be written
    // again.
    QByteArray records = records_;
    if (withEnd) {
        // The closing record is the shortest there is: size 3 and function 0.
        put32(records, 3);
        put16(records, 0);
    }
    QByteArray out;
    put16(out, 1);      // in memory
    put16(out, 9);      // header words
    put16(out, 0x0300); // version
    // The file's size in words, this 18-byte header included but not a placeable one. With nothing
    // but the end record it is (18 + 6) / 2 = 12.
    put32(out, quint32((18 + records.size()) / 2));
    // The number of object slots a reader must provide; it is the caller's to give, as the builder
    // does not count the objects.
    put16(out, objects);
    put32(out, quint32(largest_));
    put16(out, 0);
    return out + records;
}

QByteArray WmfBuilder::placeable(const QRect &box, int unitsPerInch, int objects,
                                 bool withEnd) const {
    QByteArray out;
    put32(out, 0x9AC6CDD7);
    put16(out, 0);
    put16(out, box.left());
    put16(out, box.top());
    put16(out, box.right() + 1);
    put16(out, box.bottom() + 1);
    put16(out, unitsPerInch);
    put32(out, 0);
    // XOR of the ten words before it, taken from the bytes already written, so each other field of
    // this header must be in place first.
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<quint16>(out.constData() + 2 * i);
    put16(out, checksum);
    return out + plain(objects, withEnd);
}

QList<std::pair<QString, QByteArray>> sampleMetafiles() {
    QImage bitmap(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.setPixel(x, y, qRgb(60 * x, 100 * y, 200));

    // A new object takes the lowest free slot: the pen is 0 and the brushes are 1 and 2. The
    // palette comes after slot 2 is freed, so three slots are enough for the file.
    WmfBuilder shapes;
    shapes.setMapMode(8)
        .setWindowOrg(0, 0)
        .setWindowExt(400, 300)
        .createPen(0, 3, qRgb(0, 0, 128))
        .createBrush(0, qRgb(255, 200, 0))
        .createBrush(2, qRgb(0, 128, 0), 4)
        .selectObject(0)
        .selectObject(1)
        .rectangle(QRect(10, 10, 100, 60))
        .ellipse(QRect(120, 10, 100, 60))
        .roundRect(QRect(230, 10, 100, 60), 20, 20)
        .saveDc()
        .selectObject(2)
        .polygon({{10, 100}, {110, 100}, {60, 180}})
        .restoreDc(-1)
        .polyPolygon({{{130, 100}, {230, 100}, {230, 190}, {130, 190}},
                      {{150, 120}, {210, 120}, {210, 170}, {150, 170}}})
        .polyline({{250, 100}, {300, 180}, {350, 100}, {390, 180}})
        .arc(0x0817, QRect(10, 200, 80, 80), {90, 240}, {50, 200})
        .arc(0x081A, QRect(100, 200, 80, 80), {180, 240}, {140, 200})
        .arc(0x0830, QRect(190, 200, 80, 80), {270, 240}, {230, 200})
        .moveTo(280, 200)
        .lineTo(390, 290)
        .deleteObject(2)
        .createPalette()
        .record(0x0035, {}) // RealizePalette, not drawn
        .setPolyFillMode(2)
        .record(0x041F, {0x00FF, 0, 295, 395}); // SetPixel

    // The second font is created while the first still holds slot 0, so it is object 1 even after
    // the first is deleted.
    WmfBuilder text;
    text.setWindowOrg(0, 0)
        .setWindowExt(300, 100)
        .createFont(-30, "DejaVu Sans")
        .selectObject(0)
        .setTextColor(qRgb(200, 0, 0))
        .setBkMode(1)
        .textOut({10, 10}, "Kelvaro 123")
        .setTextAlign(24)
        .extTextOut({10, 90}, "opaque", 0x0002, QRect(5, 60, 120, 35))
        .createFont(-24, "Amiri", 178)
        .deleteObject(0)
        .selectObject(1)
        .setTextAlign(2)
        .extTextOut({290, 50}, "\xc7\xe1\xda\xcf"); // an Arabic word, code page 1256

    // The pattern brush is the only object here, hence slot 0 and an object count of 1.
    WmfBuilder bitmaps;
    bitmaps.setWindowOrg(0, 0)
        .setWindowExt(200, 100)
        .stretchDib(QRect(0, 0, 100, 50), bitmap)
        .dibStretchBlt(QRect(100, 0, 100, 50), bitmap)
        .dibBitBlt({10, 60}, bitmap)
        .dibPatternBrush(bitmap)
        .selectObject(0)
        .rectangle(QRect(120, 60, 70, 30))
        .record(0x061D, {0x0021, 0x00F0, 20, 40, 70, 50}); // PatBlt

    // Every kind of bitmap the reader decodes.
    WmfBuilder bitmapKinds;
    bitmapKinds.setWindowExt(300, 200);
    // Each corner has its own colour, so swapped rows, columns or channels show in the result.
    QImage four(2, 2, QImage::Format_RGB32);
    four.setPixel(0, 0, qRgb(255, 0, 0));
    four.setPixel(1, 0, qRgb(0, 255, 0));
    four.setPixel(0, 1, qRgb(0, 0, 255));
    four.setPixel(1, 1, qRgb(255, 255, 255));
    // Only two colours, as a 1-bit bitmap can hold no more.
    QImage two(3, 2, QImage::Format_RGB32);
    two.fill(qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(255, 255, 0));
    QList<DibFormat> formats(10);
    formats[0].bits = 1;
    formats[1].bits = 4;
    formats[2].bits = 8;
    formats[3].bits = 16;
    // Five, six and five bits, with green the wider channel.
    formats[4] = {16, true, {0xF800, 0x07E0, 0x001F}};
    formats[5].topDown = true;
    formats[6].bits = 32;
    // Red in the low byte, the reverse of the default order.
    formats[7] = {32, true, {0x000000FF, 0x0000FF00, 0x00FF0000}};
    formats[8].core = true;
    formats[9] = {8, false, {}, true};
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QImage &image = formats[i].bits == 1 ? two : four;
        // Five bitmaps to a row, in cells of 60 by 100 that fill the 300 by 200 window: number 7
        // lands at (120, 100).
        bitmapKinds.stretchDib(QRect(60 * (i % 5), 100 * (i / 5), 60, 100), image.size(),
                               WmfBuilder::dib(image, formats[i]));
    }

    // Mapping modes, window changes, clipping, pen styles and text placement.
    WmfBuilder modes;
    // Objects are numbered as they are created: five pens 0 to 4, two fonts 5 and 6, the brush 7.
    // Inserting one earlier shifts the numbers selected below and the count of 8 given to plain().
    modes.setMapMode(7)
        .setWindowOrg(-100, -100)
        .setWindowExt(200, 100)
        .record(0x020F, {10, 10})           // OffsetWindowOrg
        .record(0x0410, {1, 1, 2, 3})       // ScaleWindowExt
        .record(0x0415, {20, 20, -20, -20}) // ExcludeClipRect
        .createPen(0x0101, 2, qRgb(255, 0, 0))
        .createPen(0x1202, 4, qRgb(0, 128, 0))
        .createPen(0x2003, 1, qRgb(0, 0, 255))
        .createPen(4, 0, qRgb(0, 0, 0))
        .createPen(6, 6, qRgb(128, 0, 128))
        .createFont(-16, "DejaVu Serif", 0, 700)
        .record(0x02FB, {20, 0, 450, 450, 400, 0x0101, 0x0100, 0, 0, 0x6954, 0}) // rotated "Ti"
        .createBrush(2, qRgb(0, 0, 0), 3)
        .selectObject(7);
    // Each pen draws its own slanted line, 15 units further along y than the one before.
    for (int pen = 0; pen < 5; ++pen)
        modes.selectObject(pen).moveTo(-90, -90 + 15 * pen).lineTo(90, -80 + 15 * pen);
    modes.selectObject(5)
        .setTextAlign(1) // update the current position
        .moveTo(-90, 0)
        .textOut({0, 0}, "one ")
        .textOut({0, 0}, "two")
        .selectObject(6)
        .setTextAlign(6 | 8)
        .setBkMode(2)
        .textOut({50, 50}, "rotated")
        .record(0x0416, {80, 80, -80, -80}) // IntersectClipRect
        .saveDc()
        .setMapMode(2)
        .ellipse(QRect(-50, -50, 100, 100))
        .restoreDc(1)
        .record(0x0030, {0}) // a record of no known kind
        .setMapMode(8)
        .roundRect(QRect(20, 20, 60, 40), 10, 30);

    return {
        {QStringLiteral("bitmap-kinds-plain.wmf"), bitmapKinds.plain(0)},
        {QStringLiteral("modes-plain.wmf"), modes.plain(8)},
        {QStringLiteral("shapes-plain.wmf"), shapes.plain(3)},
        {QStringLiteral("shapes-placeable.wmf"), shapes.placeable(QRect(0, 0, 400, 300), 1440, 3)},
        {QStringLiteral("text-plain.wmf"), text.plain(2)},
        {QStringLiteral("bitmaps-placeable.wmf"), bitmaps.placeable(QRect(0, 0, 200, 100), 96, 1)},
    };
}

// `usage` tells the reader what the bitmap's colour table holds, RGB values (0) or palette indexes
// (1). The bitmap itself is not adapted to it.
WmfBuilder &WmfBuilder::stretchDib(const QRect &target, QSize size, const QByteArray &bitmap,
                                   int usage) {
    const QList<int> words{0x0020,
                           0x00CC, // SRCCOPY
                           usage,          size.height(), size.width(), 0, 0, target.height(),
                           target.width(), target.top(),  target.left()};
    return record(0x0F43, words + wordsOf(bitmap));
}

WmfBuilder &WmfBuilder::dibPatternBrush(const QByteArray &bitmap, int usage) {
    return record(0x0142, QList<int>{5, usage} + wordsOf(bitmap));
}
