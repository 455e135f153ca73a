#pragma once

#include <QImage>
#include <QString>

// Reads a picture file that the child chose: bitmaps (BMP), icons (ICO, the
// largest image), GIF, JPEG and PNG through Qt's readers, chosen by the
// file's content among these five only, and Windows metafiles (WMF, placeable
// or plain) through a reader of our own. A picture that would take more than
// kMaxDecodedBytes to decode, the file's own bytes included, is refused
// before it is decoded.
namespace pictureloader {

constexpr qint64 kMaxDecodedBytes = 128LL * 1024 * 1024;

enum class Refusal {
    None,          // the picture was read
    Unreadable,    // no such file, a folder, no permission, or empty
    UnknownFormat, // not one of the six formats, whatever its name says
    TooLarge,      // would take more than kMaxDecodedBytes to decode
    Damaged,       // the format is known but the file is truncated or lies
};

struct Result {
    QImage image; // null unless refusal is None
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
};

Result loadPicture(const QString &path);

// The same for a file's contents already read; an empty array is Unreadable.
Result decodePicture(const QByteArray &data);

} // namespace pictureloader
