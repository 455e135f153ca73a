/*
 * Builds picture files in memory, partly through Qt's image writers and partly byte by byte where
 * a test needs a layout those writers do not give. The JPEG helpers take a finished file and
 * splice segments into it, while the metafile helpers put hand-made bitmaps into records through
 * WmfBuilder. Multi-byte fields follow the byte order of their format: little-endian in GIF, icon
 * and bitmap data, big-endian in JPEG segments. Where a writer fails or an expected JPEG marker is
 * absent, the process ends through qFatal(), so a caller does not go on with a broken fixture.
 */
#include "picturefiles.h"

#include "fixturebytes.h"
#include "wmfbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

QByteArray written(const QImage &image, const QByteArray &format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // JPEG is lossy: a high quality keeps the decoded colours near those of `image`.
    if (format == "jpeg")
        writer.setQuality(95);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format.constData(), qPrintable(writer.errorString()));
    return buffer.data();
}

QImage halves(QSize size, QRgb left, QRgb right) {
    QImage image(size, QImage::Format_RGB32);
    // An odd width gives the extra column to the right half: of 5 columns, 2 are left and 3 right.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? left : right);
    return image;
}

// A GIF of at most four colours. Its codes are all literals, each after a
// clear code, so that the code size never grows: an encoder in a few lines.
QByteArray gifFile(const QImage &image) {
    QList<QRgb> palette;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!palette.contains(image.pixel(x, y)))
                palette.append(image.pixel(x, y));
    // Two-bit indexes reach four entries, and shorter palettes are filled up with black because
    // the header declares a table of exactly four.
    Q_ASSERT(palette.size() <= 4);
    while (palette.size() < 4)
        palette.append(qRgb(0, 0, 0));
    QByteArray out("GIF89a");
    put16(out, image.width());
    put16(out, image.height());
    out.append(char(0x81)); // a global table of four colours
    out.append('\0');
    out.append('\0');
    for (const QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width());
    put16(out, image.height());
    out.append('\0');
    out.append(char(2)); // minimum code size: codes of three bits
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    // Packs three-bit codes from the low bit up, as GIF's LZW data wants them. The codes 4, 0, 4
    // make 0x104: the byte 0x04 goes out and one bit, a 1, waits for the next code.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The clear code empties the decoder's table before it can grow to codes of four bits.
            // A pixel thus costs six bits.
            put(4); // clear
            put(int(palette.indexOf(image.pixel(x, y))));
        }
    }
    put(5); // end of information
    // The last bits rarely fill a byte; the unused high bits stay zero.
    if (count > 0)
        codes.append(char(bits & 0xFF));
    // A sub-block's length is a single byte, so the data is cut at 255 bytes. The zero byte after
    // the loop ends the chain.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(char(0x3B));
    return out;
}

// An icon file with one 24-bit bitmap image (and its empty mask) per picture.
QByteArray icoFile(const QList<QImage> &images) {
    QList<QByteArray> bodies;
    for (const QImage &image : images) {
        QByteArray body = WmfBuilder::dib(image);
        // An icon's bitmap header counts the colour rows and the mask rows together, hence twice
        // the height.
        qToLittleEndian<quint32>(quint32(2 * image.height()), body.data() + 8);
        // Mask rows hold one bit a pixel, padded to 32 bits: 12 x 6 pixels take 4 bytes a row, 24
        // in all. Zero bits leave the picture opaque.
        body.append(QByteArray((image.width() + 31) / 32 * 4 * image.height(), '\0'));
        bodies.append(body);
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, int(images.size()));
    // The first body follows the 6-byte header and the 16-byte directory entries: at 38 for two
    // pictures.
    quint32 at = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // The size fields are one byte wide; a side of 256 is stored as 0, which the format reads
        // as 256.
        out.append(char(images[i].width() & 0xFF));
        out.append(char(images[i].height() & 0xFF));
        out.append('\0');
        out.append('\0');
        put16(out, 1);
        put16(out, 24);
        put32(out, quint32(bodies[i].size()));
        put32(out, at);
        at += quint32(bodies[i].size());
    }
    // The bodies must go out in directory order, since the offsets above were added up that way.
    for (const QByteArray &body : bodies)
        out.append(body);
    return out;
}

QByteArray progressiveJpegFile(const QImage &image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot write a progressive jpeg: %s", qPrintable(writer.errorString()));
    return buffer.data();
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool bigEndian) {
    const auto u16 = [bigEndian](quint16 v) {
        return withU16(QByteArray(2, '\0'), 0, v, bigEndian);
    };
    const auto u32 = [bigEndian](quint32 v) {
        return withU32(QByteArray(4, '\0'), 0, v, bigEndian);
    };
    // This mark sets the byte order of the TIFF fields after it, which is why u16() and u32()
    // follow the same flag.
    QByteArray tiff = bigEndian ? QByteArray("MM") : QByteArray("II");
    // The offset 8 counts from the start of `tiff`, not from the start of the file.
    tiff += u16(42) + u32(8); // the first directory follows
    tiff += u16(1);           // of one entry:
    // Tag, type (a short), count and value. A short fills just the first two bytes of the
    // four-byte value field; the final u16(0) pads it.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(quint16(orientation)) + u16(0);
    tiff += u32(0); // and no next directory
    // The explicit length 6 keeps the two zero bytes, at which a plain C string would end.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    // The segment length is big-endian whatever the TIFF order and counts its own two bytes: 26 of
    // `tiff` and 6 of the Exif mark give 34.
    qToBigEndian(quint16(body.size() + 2), length.data());
    // The block goes right after the two-byte start-of-image marker, ahead of the other segments.
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + length + body + jpeg.mid(2);
}

QByteArray withLastScanRepeated(const QByteArray &jpeg, int times) {
    // Inside coded data an 0xFF byte is followed by a stuffed zero, so scan data cannot be
    // mistaken for either marker.
    const qsizetype scan = jpeg.lastIndexOf("\xFF\xDA"), end = jpeg.lastIndexOf("\xFF\xD9");
    if (scan < 0 || end < scan)
        qFatal("no scan to repeat");
    // The copies go in before the end marker, since a decoder stops there. With `times` 0 the file
    // comes back unchanged.
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(times) + jpeg.mid(end);
}

QByteArray wmfOfHugeBitmap() {
    QByteArray dib = WmfBuilder::dib(QImage(2, 2, QImage::Format_RGB32));
    // Bytes 4 and 8 of the bitmap header hold width and height; the pixel data behind them stays
    // that of 2 x 2.
    qToLittleEndian<qint32>(100000, dib.data() + 4);
    qToLittleEndian<qint32>(100000, dib.data() + 8);
    QList<int> words{0x0020, 0x00CC, 0, 2, 2, 0, 0, 10, 10, 0, 0};
    // Record parameters are 16-bit words, low byte first: the bytes 28 00 become 0x0028. The
    // pairing needs an even length, which the header and the padded rows give.
    for (qsizetype i = 0; i < dib.size(); i += 2)
        words << (quint8(dib[i]) | quint8(dib[i + 1]) << 8);
    WmfBuilder b;
    b.setWindowExt(10, 10).record(0x0F43, words);
    return b.plain(0);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error) {
    QFile file(path);
    // QFile buffers its writes, so a full disk may show only at flush(). A failure can leave a
    // partial file behind.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (!written && error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return written;
}

WmfBuilder halfRedDrawing() {
    WmfBuilder b;
    // Created objects take the lowest free index, so the pen is 0 and the brush 1. Pen style 5
    // draws no outline, which leaves the fill alone.
    b.setWindowOrg(0, 0)
        .setWindowExt(200, 100)
        .createPen(5, 0, 0)
        .selectObject(0)
        .createBrush(0, qRgb(255, 0, 0))
        .selectObject(1)
        .rectangle(QRect(0, 0, 100, 100));
    return b;
}

QByteArray stripedOneBitDib(int width, int height) {
    // Rows are padded to 32 bits: a width of 8192 gives 1024 bytes, a width of 33 gives 8.
    const int stride = (width + 31) / 32 * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(height));
    put16(out, 1);
    put16(out, 1);
    put32(out, 0);
    put32(out, quint32(stride * height));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 2);
    put32(out, 0);
    put32(out, 0x00FF0000); // red, as blue, green, red, 0
    put32(out, 0x000000FF); // blue
    // A row of zero bits picks the first table colour throughout, a row of ones the second.
    const QByteArray red(stride, '\0'), blue(stride, '\xFF');
    out.reserve(out.size() + qsizetype(stride) * height);
    // Stripes are eight rows deep. A positive height means bottom-up rows, so the lowest stripe is
    // red.
    for (int row = 0; row < height; ++row)
        out.append(row / 8 % 2 ? blue : red);
    return out;
}

QByteArray runLengthDib(const QImage &image, int bits) {
    Q_ASSERT(bits == 4 || bits == 8);
    QList<QRgb> palette;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!palette.contains(image.pixel(x, y)))
                palette.append(image.pixel(x, y));
    // Sixteen colours at most, so that an index fits the four bits of RLE4.
    Q_ASSERT(palette.size() <= 16);
    QByteArray runs;
    for (int row = 0; row < image.height(); ++row) {
        const int y = image.height() - 1 - row; // the bottom row first
        for (int x = 0; x < image.width();) {
            const QRgb colour = image.pixel(x, y);
            int count = 1;
            // A run's count is one byte and a run stays within its row: 300 equal pixels become
            // runs of 255 and 45.
            while (x + count < image.width() && count < 255 && image.pixel(x + count, y) == colour)
                ++count;
            const int index = int(palette.indexOf(colour));
            runs.append(char(count));
            // An RLE4 run alternates between the two halves of its byte, so both carry the index:
            // 3 becomes 0x33.
            runs.append(char(bits == 4 ? index << 4 | index : index));
            x += count;
        }
        runs.append('\0');
        runs.append(row == image.height() - 1 ? '\1' : '\0'); // the end of a row, of the picture
    }
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height()));
    put16(out, 1);
    put16(out, bits);
    put32(out, bits == 8 ? 1 : 2); // BI_RLE8, BI_RLE4
    // A compressed bitmap must state its data size, as its dimensions do not give it.
    put32(out, quint32(runs.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, quint32(palette.size()));
    put32(out, 0);
    for (const QRgb c : palette)
        put32(out, quint32(qBlue(c)) | quint32(qGreen(c)) << 8 | quint32(qRed(c)) << 16);
    return out + runs;
}

QByteArray wmfOfLargePatterns(int brushes) {
    const QByteArray pattern = stripedOneBitDib(8192, 4096);
    WmfBuilder b;
    b.setWindowOrg(0, 0).setWindowExt(2048, 1024);
    // Nothing but brushes is created, so brush i has index i. Each record carries its own 4 MiB of
    // pixels.
    for (int i = 0; i < brushes; ++i)
        b.dibPatternBrush(pattern).selectObject(i).rectangle(QRect(0, 0, 2048, 1024));
    return b.plain(brushes);
}

QByteArray wmfOfTexturedEllipses(int count) {
    QImage pattern(3, 3, QImage::Format_RGB32);
    pattern.fill(qRgb(255, 0, 0));
    pattern.setPixel(1, 1, qRgb(0, 0, 255));
    WmfBuilder b;
    b.setWindowOrg(0, 0)
        .setWindowExt(2048, 2048)
        .createPen(1, 1, qRgb(0, 0, 0)) // PS_DASH
        .selectObject(0)
        .dibPatternBrush(pattern)
        .selectObject(1);
    // The ellipses share one rectangle, so each is filled and outlined over the one before it.
    for (int i = 0; i < count; ++i)
        b.ellipse(QRect(0, 0, 2048, 2048));
    return b.plain(2);
}

QByteArray wmfOfArabicText(int characters) {
    const QByteArray word = "\xc7\xe1\xda\xcf "; // an Arabic word, code page 1256
    const QByteArray line = word.repeated(200);
    WmfBuilder b;
    b.setWindowOrg(0, 0)
        .setWindowExt(2048, 2048)
        .createFont(-12, "DejaVu Sans", 178)
        .selectObject(0)
        .setBkMode(1);
    // Whole lines only: 2500 characters give two lines, fewer than 1000 none, and the word's space
    // counts as a character. After 170 lines, the last at 2028, the text starts again at the top.
    for (int i = 0; i < characters / line.size(); ++i)
        b.extTextOut({0, 12 * (i % 170)}, line);
    return b.plain(1);
}

QByteArray withFrameClaimedFirst(const QByteArray &jpeg, quint16 width, quint16 height) {
    // The progressive frame marker is looked for first, then the baseline one.
    qsizetype frame = jpeg.indexOf("\xFF\xC2");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC0");
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    if (frame < 0 || scan < frame)
        qFatal("no frame header before a scan");
    // A segment's length counts itself but not its two-byte marker, hence the 2 added.
    const QByteArray own =
        jpeg.mid(frame, 2 + qFromBigEndian<quint16>(jpeg.constData() + frame + 2));
    QByteArray claimed = own;
    // From the marker's first byte, height is at 5, width at 7, the component count at 9, and
    // three bytes for each component start at 10.
    qToBigEndian<quint16>(height, claimed.data() + 5);
    qToBigEndian<quint16>(width, claimed.data() + 7);
    for (int c = 0; c < uchar(claimed[9]); ++c)
        claimed[10 + 3 * c + 1] = 0x11; // every component at full resolution
    // The first scan's data runs to the next marker that is neither a stuffed
    // zero nor a restart marker.
    qsizetype end = scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
    while (end + 1 < jpeg.size() &&
           !(uchar(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 &&
             !(uchar(jpeg[end + 1]) >= 0xD0 && uchar(jpeg[end + 1]) <= 0xD7)))
        ++end;
    // Order: the claimed header, the tables and first scan, the true header, then the rest. A
    // decoder thus meets the true size only after it has begun on the claimed one.
    return jpeg.left(frame) + claimed + jpeg.mid(frame + own.size(), end - frame - own.size()) +
           own + jpeg.mid(end);
}
