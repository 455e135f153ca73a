#include "pictureloader.h"

#include "wmf/wmfreader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <optional>

namespace pictureloader {
namespace {

// No picture this program takes is larger than its decoded image may be.
constexpr qint64 kMaxFileBytes = kMaxDecodedBytes;

// A JPEG's scans each cost a pass over the whole picture, however few their
// bytes; photos have a dozen or so.
constexpr int kMaxJpegScans = 100;

quint16 le16(const uchar *p) {
    return quint16(p[0] | p[1] << 8);
}
quint32 le32(const uchar *p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 be16(const uchar *p) {
    return quint16(p[0] << 8 | p[1]);
}
quint32 be32(const uchar *p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// For sizes already known to be positive; a PNG inside an icon gives 32 bits
// for each, whose product would not fit.
bool tooLarge(qint64 width, qint64 height) {
    return width > kMaxDecodedBytes / 4 / height;
}

// What looking at a file's structure, before any decoding, tells.
struct Survey {
    Refusal refusal = Refusal::None;
    int image = 0; // which image Qt's reader is to read
    // What decoding will take besides the file's own bytes, as far as known.
    qint64 decodedBytes = 0;
};

// The file's header, and for uncompressed bitmaps whether the pixels are all there.
Survey surveyBmp(const uchar *d, qint64 size) {
    if (size < 14 + 16)
        return {Refusal::Damaged};
    const quint32 pixelsAt = le32(d + 10);
    const quint32 headerSize = le32(d + 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = le16(d + 18);
        height = le16(d + 20);
        bits = le16(d + 24);
    } else if (headerSize >= 40 && size >= 14 + 40) {
        width = qint32(le32(d + 18));
        height = qint32(le32(d + 22));
        bits = le16(d + 28);
        compression = le32(d + 30);
    } else {
        return {Refusal::Damaged};
    }
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return {Refusal::Damaged};
    height = std::abs(height);
    if (tooLarge(width, height))
        return {Refusal::TooLarge};
    // The pixels follow the headers: an offset that points back into them
    // lies, and Qt's reader then takes the pixels from wherever it stands,
    // so that the truncation check below would count from the wrong place.
    if (pixelsAt < 14 + qint64(headerSize))
        return {Refusal::Damaged};
    const bool uncompressed = compression == 0 || compression == 3;
    if (uncompressed) {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (pixelsAt + stride * height > size)
            return {Refusal::Damaged};
    }
    return {Refusal::None, 0, width * height * 4};
}

// An icon file holds several images; the one with the most pixels (and the
// most colours among equals) is read. Each image's own header is checked
// against the limit; Qt's reader decodes a bitmap image at the size the
// directory gives, so a bitmap whose header says otherwise is refused.
Survey surveyIco(const uchar *d, qint64 size) {
    const qint64 count = le16(d + 4);
    if (count == 0 || 6 + 16 * count > size)
        return {Refusal::Damaged};
    std::optional<int> best;
    qint64 bestArea = -1;
    int bestBits = -1;
    for (qint64 i = 0; i < count; ++i) {
        const uchar *entry = d + 6 + 16 * i;
        const qint64 length = le32(entry + 8), at = le32(entry + 12);
        if (at < 6 + 16 * count || length < 12 || at + length > size)
            return {Refusal::Damaged};
        const uchar *image = d + at;
        qint64 width = 0, height = 0;
        int bits = 0;
        static constexpr uchar kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const bool png = length >= 24 && std::equal(kPng, kPng + 8, image);
        if (png) {
            width = be32(image + 16);
            height = be32(image + 20);
            bits = 32;
        } else if (le32(image) >= 40 && length >= 40) {
            width = qint32(le32(image + 4));
            height = qint32(le32(image + 8)) / 2; // the mask's rows follow the colour rows
            bits = le16(image + 14);
        } else {
            return {Refusal::Damaged};
        }
        if (width <= 0 || height <= 0)
            return {Refusal::Damaged};
        if (tooLarge(width, height))
            return {Refusal::TooLarge};
        const qint64 listedWidth = entry[0] ? entry[0] : 256,
                     listedHeight = entry[1] ? entry[1] : 256;
        if (!png && (width != listedWidth || height != listedHeight))
            return {Refusal::Damaged};
        if (width * height > bestArea || (width * height == bestArea && bits > bestBits)) {
            best = int(i);
            bestArea = width * height;
            bestBits = bits;
        }
    }
    return {Refusal::None, *best, bestArea * 4};
}

// The screen and the first image's place must fit the limit, and the first
// image must be whole: its data blocks all there, up to their terminator.
Survey surveyGif(const uchar *d, qint64 size) {
    if (size < 13)
        return {Refusal::Damaged};
    qint64 width = le16(d + 6), height = le16(d + 8);
    qint64 at = 13;
    if (d[10] & 0x80)
        at += 3LL << ((d[10] & 7) + 1);
    const auto skipBlocks = [&]() {
        while (at < size) {
            const int length = d[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    for (;;) {
        if (at >= size)
            return {Refusal::Damaged};
        const uchar introducer = d[at++];
        if (introducer == 0x21) { // an extension
            if (++at > size || !skipBlocks())
                return {Refusal::Damaged};
        } else if (introducer == 0x2C) { // the first image
            if (at + 9 > size)
                return {Refusal::Damaged};
            width = std::max<qint64>(width, le16(d + at) + le16(d + at + 4));
            height = std::max<qint64>(height, le16(d + at + 2) + le16(d + at + 6));
            if (width == 0 || height == 0)
                return {Refusal::Damaged};
            if (tooLarge(width, height))
                return {Refusal::TooLarge};
            const uchar flags = d[at + 8];
            at += 9;
            if (flags & 0x80)
                at += 3LL << ((flags & 7) + 1);
            if (++at > size || !skipBlocks()) // the code size, then the data
                return {Refusal::Damaged};
            return {Refusal::None, 0, width * height * 4};
        } else {
            return {Refusal::Damaged}; // the trailer, or no block at all
        }
    }
}

// The orientation an Exif block (the body of an APP1 segment) gives, 1 (as
// stored) when it gives none.
int exifOrientation(const uchar *d, qint64 size) {
    static constexpr uchar kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 6 + 8 || !std::equal(kExif, kExif + 6, d))
        return 1;
    const uchar *tiff = d + 6;
    const qint64 tiffSize = size - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const auto u16 = [&](qint64 at) { return big ? be16(tiff + at) : le16(tiff + at); };
    const auto u32 = [&](qint64 at) { return big ? be32(tiff + at) : le32(tiff + at); };
    const qint64 directory = u32(4);
    if (directory + 2 > tiffSize)
        return 1;
    const qint64 entries = u16(directory);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + 12 * i;
        if (entry + 12 > tiffSize)
            return 1;
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) // orientation, a short
            return u16(entry + 8);
    }
    return 1;
}

// Walks the markers to the frame's size (there is one frame: a second makes
// the file damaged) and on to the end-of-image marker, which a truncated file
// lacks. Besides the picture itself, decoding may take the whole image's
// coefficients (a progressive file, or one whose first scan does not hold
// every component) and, for a photo that must be turned, a second picture;
// all of it must fit the limit. So must the scans' number.
Survey surveyJpeg(const uchar *d, qint64 size) {
    qint64 at = 2;
    bool sawFrame = false, sawScan = false;
    bool progressive = false, scansApart = false, turned = false;
    int frameComponents = 0, scans = 0;
    qint64 width = 0, height = 0, coefficientBytes = 0;
    for (;;) {
        if (at >= size || d[at] != 0xFF)
            return {Refusal::Damaged};
        while (at < size && d[at] == 0xFF)
            ++at;
        if (at >= size)
            return {Refusal::Damaged};
        const uchar marker = d[at++];
        if (marker == 0xD9) {
            if (!sawFrame || !sawScan)
                return {Refusal::Damaged};
            const qint64 picture = width * height * 4;
            const qint64 needed = picture + (progressive || scansApart ? coefficientBytes : 0) +
                                  (turned ? picture : 0);
            return {needed > kMaxDecodedBytes ? Refusal::TooLarge : Refusal::None, 0, needed};
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (at + 2 > size)
            return {Refusal::Damaged};
        const qint64 length = be16(d + at);
        if (length < 2 || at + length > size)
            return {Refusal::Damaged};
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // libjpeg decodes by the first frame header and fails at a second
            // one, after it has taken the first one's memory; the size checked
            // here must be the one decoded.
            if (sawFrame || length < 8)
                return {Refusal::Damaged};
            height = be16(d + at + 3);
            width = be16(d + at + 5);
            if (width == 0 || height == 0)
                return {Refusal::Damaged};
            if (tooLarge(width, height))
                return {Refusal::TooLarge};
            const int components = d[at + 7];
            if (components == 0 || length < 8 + 3 * components)
                return {Refusal::Damaged};
            int hMax = 1, vMax = 1;
            for (int c = 0; c < components; ++c) {
                const uchar factors = d[at + 8 + 3 * c + 1];
                hMax = std::max(hMax, factors >> 4);
                vMax = std::max(vMax, factors & 15);
            }
            // Each component's blocks of 64 two-byte coefficients, whole
            // blocks of the largest sampling.
            const qint64 mcuColumns = (width + 8 * hMax - 1) / (8 * hMax),
                         mcuRows = (height + 8 * vMax - 1) / (8 * vMax);
            coefficientBytes = 0;
            for (int c = 0; c < components; ++c) {
                const uchar factors = d[at + 8 + 3 * c + 1];
                coefficientBytes += mcuColumns * std::max(1, factors >> 4) * mcuRows *
                                    std::max(1, factors & 15) * 128;
            }
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frameComponents = components;
            sawFrame = true;
        }
        if (marker == 0xE1) {
            const int orientation = exifOrientation(d + at + 2, length - 2);
            turned = turned || (orientation >= 2 && orientation <= 8);
        }
        // The first scan holds every component of the frame, or libjpeg keeps
        // them all until the last scan.
        if (marker == 0xDA && sawFrame && !sawScan)
            scansApart = length < 3 || d[at + 2] < frameComponents;
        at += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed zero nor a restart marker.
            sawScan = true;
            if (++scans > kMaxJpegScans)
                return {Refusal::TooLarge};
            while (at + 1 < size &&
                   !(d[at] == 0xFF && d[at + 1] != 0 && !(d[at + 1] >= 0xD0 && d[at + 1] <= 0xD7)))
                ++at;
            if (at + 1 >= size)
                return {Refusal::Damaged};
        }
    }
}

Result decodeWithQt(const QByteArray &data, const QByteArray &format, int image) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // The same bound as ours, whatever QT_IMAGEIO_MAXALLOC says.
    reader.setAllocationLimit(int(kMaxDecodedBytes >> 20));
    reader.setAutoTransform(true); // photos stand as the camera was held
    if (image > 0 && !reader.jumpToImage(image))
        return {{}, Refusal::Damaged};
    QImage picture = reader.read();
    if (picture.isNull())
        return {{}, Refusal::Damaged};
    return {picture, Refusal::None};
}

} // namespace

Result decodePicture(const QByteArray &data) {
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    if (size == 0)
        return {{}, Refusal::Unreadable};
    if (size > kMaxFileBytes)
        return {{}, Refusal::TooLarge};

    if (wmf::looksLikeWmf(data)) {
        const wmf::Rendering rendering = wmf::render(data);
        switch (rendering.status) {
        case wmf::Status::Ok:
            return {rendering.image, Refusal::None};
        case wmf::Status::TooLarge:
            return {{}, Refusal::TooLarge};
        case wmf::Status::NotWmf:
        case wmf::Status::Damaged:
            return {{}, Refusal::Damaged};
        }
    }

    const QByteArrayView head(data.constData(), std::min<qint64>(size, 8));
    QByteArray format;
    Survey survey;
    if (head.startsWith("BM")) {
        format = "bmp";
        survey = surveyBmp(d, size);
    } else if (size >= 6 && le16(d) == 0 && le16(d + 2) == 1) {
        format = "ico";
        survey = surveyIco(d, size);
    } else if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        format = "gif";
        survey = surveyGif(d, size);
    } else if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
        format = "jpeg";
        survey = surveyJpeg(d, size);
    } else {
        return {{}, Refusal::UnknownFormat};
    }
    if (survey.refusal != Refusal::None)
        return {{}, survey.refusal};
    // The file stays in memory while it is decoded: a large bitmap is as
    // large as its picture, and both count.
    if (size + survey.decodedBytes > kMaxDecodedBytes)
        return {{}, Refusal::TooLarge};
    return decodeWithQt(data, format, survey.image);
}

Result loadPicture(const QString &path) {
    if (!QFileInfo(path).isFile())
        return {{}, Refusal::Unreadable};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Refusal::Unreadable};
    if (file.size() > kMaxFileBytes)
        return {{}, Refusal::TooLarge};
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, Refusal::Unreadable};
    return decodePicture(data);
}

} // namespace pictureloader
