#include "dib.h"

#include <QBuffer>
#include <QImageReader>

#include <bit>
#include <cstdint>
#include <cstring>

namespace wmf {
namespace {

quint16 u16(const uchar *p) {
    return quint16(p[0] | p[1] << 8);
}
// Reads single bytes, low byte first, so neither the alignment of p nor the byte order of the host
// matters.
quint32 u32(const uchar *p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
qint32 i32(const uchar *p) {
    return qint32(u32(p));
}

constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;
constexpr quint32 kBiRle4 = 2;
constexpr quint32 kBiBitFields = 3;

void put32(QByteArray &out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A run-length bitmap, decoded by Qt's BMP reader: given a file header that
// says where its runs start, it reads the bitmap as a file. Null when the
// reader cannot.
QImage runLengthImage(QByteArrayView data, qint64 pixelsAt, qint64 maxDecodedBytes) {
    QByteArray file("BM");
    put32(file, quint32(14 + data.size()));
    put32(file, 0);
    put32(file, quint32(14 + pixelsAt));
    file.append(data);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(std::max<qint64>(1, maxDecodedBytes >> 20)));
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

// One colour channel of a bit-field pixel, widened to eight bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    explicit Channel(quint32 m) : mask(m) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        // Mask 0x7C00 gives shift 10, five bits and max 31. The shift below is done in 64 bits
        // because a mask with all 32 bits set would overflow a 32-bit one.
        const int bits = std::popcount(mask >> shift);
        max = quint32((quint64(1) << bits) - 1);
    }
    int value(quint32 pixel) const {
        // A zero mask leaves max at 0, and returning here avoids dividing by it.
        if (max == 0)
            return 0;
        // With mask 0x7C00 the pixel 0x4000 holds 16, and 16 * 255 / 31 gives 131.
        return int(quint64((pixel & mask) >> shift) * 255 / max);
    }
};

} // namespace

Dib decodeDib(QByteArrayView data, qint64 maxDecodedBytes, bool paletteIndices, bool pixels,
              QSize most) {
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    const qint64 size = data.size();
    if (size < 12)
        return {{}, DibStatus::Damaged};
    const quint32 headerSize = u32(bytes);
    if (headerSize > size)
        return {{}, DibStatus::Damaged};

    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = kBiRgb;
    qint64 colours = 0;
    int entrySize = 4;
    qint64 masksSize = 0;
    quint32 masks[3] = {0, 0, 0};
    if (headerSize == 12) {
        width = u16(bytes + 4);
        height = u16(bytes + 6);
        bitCount = u16(bytes + 10);
        entrySize = 3;
    } else if (headerSize >= 40) {
        width = i32(bytes + 4);
        height = i32(bytes + 8);
        bitCount = u16(bytes + 14);
        compression = u32(bytes + 16);
        colours = u32(bytes + 32);
        if (compression == kBiBitFields) {
            // The masks follow a 40-byte header; later headers hold them
            // at the same place.
            if (headerSize == 40)
                masksSize = 12;
            if (40 + 12 > size)
                return {{}, DibStatus::Damaged};
            for (int i = 0; i < 3; ++i)
                masks[i] = u32(bytes + 40 + 4 * i);
        }
    } else {
        return {{}, DibStatus::Unsupported};
    }

    if (width <= 0 || height == 0 || height == INT32_MIN)
        return {{}, DibStatus::Damaged};
    const bool bottomUp = height > 0;
    height = height < 0 ? -height : height;
    const bool runLength =
        (bitCount == 8 && compression == kBiRle8) || (bitCount == 4 && compression == kBiRle4);
    if (runLength && !bottomUp)
        return {{}, DibStatus::Damaged}; // runs are stored bottom row first only
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (compression != kBiRgb && !runLength)
            return {{}, compression <= 5 ? DibStatus::Unsupported : DibStatus::Damaged};
        break;
    case 16:
    case 32:
        if (compression != kBiRgb && compression != kBiBitFields)
            return {{}, compression <= 5 ? DibStatus::Unsupported : DibStatus::Damaged};
        break;
    case 0:
        return {{}, DibStatus::Unsupported}; // JPEG or PNG inside
    default:
        return {{}, DibStatus::Damaged};
    }
    // What decoding takes at once: the part kept, and for 1, 8 or 24 bits the
    // copy of its rows that Qt converts; for runs instead Qt's copy of the
    // record as a file and its whole picture, of one byte a pixel and then of
    // four.
    const qint64 keptWidth = most.isValid() ? std::min<qint64>(width, most.width()) : width;
    const qint64 keptHeight = most.isValid() ? std::min<qint64>(height, most.height()) : height;
    // (Each side fits 31 bits, so that their product does not overflow; a
    // multiple of it might, and is only taken once the product is known small.)
    const int copyBytes = bitCount == 24 ? 3 : bitCount == 8 || bitCount == 1 ? 1 : 0;
    const bool tooLarge =
        runLength ? width * height > maxDecodedBytes / 5 ||
                        size + width * height * 5 + keptWidth * keptHeight * 4 > maxDecodedBytes
                  : keptWidth * keptHeight > maxDecodedBytes / (4 + copyBytes);
    if (tooLarge)
        return {{}, DibStatus::TooLarge};

    if (bitCount <= 8) {
        const qint64 full = qint64(1) << bitCount;
        if (colours == 0 || colours > full)
            colours = colours == 0 ? full : colours;
    }
    if (paletteIndices)
        entrySize = 2;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    const qint64 pixelsAt = qint64(headerSize) + masksSize + colours * entrySize;
    // Runs take what they take, up to their end; the colour table must be there.
    // (The rows of a picture only partly kept may claim more than 64 bits can
    // count, so they are measured against what is left of the record.)
    if (pixelsAt > size || (!runLength && stride > (size - pixelsAt) / height))
        return {{}, DibStatus::Damaged};
    if (paletteIndices)
        return {{}, DibStatus::Unsupported}; // no logical palette to look the indices up in
    if (!pixels)
        return {{}, DibStatus::Ok, bottomUp};
    if (runLength) {
        QImage image = runLengthImage(data, pixelsAt, maxDecodedBytes);
        if (image.isNull())
            return {{}, DibStatus::Damaged};
        if (keptWidth < width || keptHeight < height)
            image = image.copy(0, 0, int(keptWidth), int(keptHeight));
        return {image, DibStatus::Ok, bottomUp};
    }

    QList<QRgb> table;
    if (bitCount <= 8) {
        const qint64 used = std::min<qint64>(colours, qint64(1) << bitCount);
        const uchar *entry = bytes + headerSize;
        for (qint64 i = 0; i < used; ++i, entry += entrySize)
            table.append(qRgb(entry[2], entry[1], entry[0]));
        while (table.size() < (qint64(1) << bitCount))
            table.append(qRgb(0, 0, 0));
    }
    if (compression == kBiRgb && bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (compression == kBiRgb && bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

    // Rows of a layout Qt has a format for are copied as they are, and Qt
    // converts them.
    const QImage::Format copied = bitCount == 1    ? QImage::Format_Mono
                                  : bitCount == 8  ? QImage::Format_Indexed8
                                  : bitCount == 24 ? QImage::Format_BGR888
                                                   : QImage::Format_Invalid;
    if (copied != QImage::Format_Invalid) {
        QImage rows(int(keptWidth), int(keptHeight), copied);
        if (rows.isNull())
            return {{}, DibStatus::TooLarge};
        if (bitCount <= 8)
            rows.setColorTable(table);
        const qint64 length = std::min<qint64>(stride, rows.bytesPerLine());
        for (qint64 row = 0; row < keptHeight; ++row)
            std::memcpy(rows.scanLine(int(row)),
                        bytes + pixelsAt + stride * (bottomUp ? height - 1 - row : row),
                        size_t(length));
        QImage image = rows.convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return {{}, DibStatus::TooLarge};
        return {image, DibStatus::Ok, bottomUp};
    }
    QImage image(int(keptWidth), int(keptHeight), QImage::Format_RGB32);
    if (image.isNull())
        return {{}, DibStatus::TooLarge};
    for (qint64 row = 0; row < keptHeight; ++row) {
        const uchar *line = bytes + pixelsAt + stride * (bottomUp ? height - 1 - row : row);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(row)));
        for (qint64 x = 0; x < keptWidth; ++x) {
            switch (bitCount) {
            case 4:
                out[x] = table[(line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 16: {
                const quint32 pixel = u16(line + 2 * x);
                out[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
                break;
            }
            case 32: {
                const quint32 pixel = u32(line + 4 * x);
                out[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
                break;
            }
            }
        }
    }
    return {image, DibStatus::Ok, bottomUp};
}

} // namespace wmf
