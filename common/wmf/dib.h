#pragma once

#include <QByteArrayView>
#include <QImage>

namespace wmf {

enum class DibStatus {
    Ok,
    Damaged,     // the header or its lengths do not fit the bytes given
    TooLarge,    // would take more than the allowed bytes to decode
    Unsupported, // a sound bitmap of a kind we do not draw (JPEG or PNG inside, palette indices)
};

struct Dib {
    QImage image; // top row first, whatever order the bitmap stores
    DibStatus status = DibStatus::Damaged;
    bool bottomUp = true; // the bitmap stored its bottom row first
};

// Decodes a device-independent bitmap whose header starts at data[0]:
// BITMAPCOREHEADER or BITMAPINFOHEADER and its later versions, uncompressed
// with 1, 4, 8, 24 or 32 bits a pixel, bit fields with 16 or 32, or runs of
// 4 or 8 bits (RLE4, RLE8; these through Qt's BMP reader). `data`
// holds what the record gives and nothing more; every length is checked
// against it. `paletteIndices` says the colour table holds 16-bit indices into
// a logical palette (DIB_PAL_COLORS) instead of colours. With `pixels` false
// only the checks are made: an Ok result then has a null image. A valid
// `most` keeps only the top left part of that size, all that a pattern
// brush shows of a bitmap larger than the picture. What decoding takes at
// once, the part kept included, is at most `maxDecodedBytes`.
Dib decodeDib(QByteArrayView data, qint64 maxDecodedBytes, bool paletteIndices = false,
              bool pixels = true, QSize most = {});

} // namespace wmf
