#pragma once

#include <QByteArrayView>
#include <QImage>

// Reads Windows metafiles (WMF), placeable or plain, and draws them with
// QPainter into an image. Every length and count in the file is checked
// against the bytes there really are; a file that lies is refused rather than
// drawn in part. Widget-free: it needs a QGuiApplication only to draw text.
namespace wmf {

enum class Status {
    Ok,
    NotWmf,   // neither a placeable header nor a metafile header
    Damaged,  // truncated, or a length, count or object index that does not hold
    TooLarge, // an embedded bitmap too large to decode, or too much drawing
};

struct Limits {
    int maxSide = 2048; // the picture's longest side at most, in pixels
    int minSide = 128;  // a picture smaller than this is drawn larger, keeping its shape
    // What playing the file may hold at once: its own bytes, the picture, the
    // patterns of the brushes it keeps, and a bitmap being decoded and drawn.
    qint64 maxHeldBytes = 128LL * 1024 * 1024;
    // The drawing allowed, in coverings of the whole picture: a file that
    // paints more is refused as TooLarge instead of keeping the program busy.
    double paintBudget = 500;
    // However little the budget counts, playing the file takes at most this
    // long; past it the file is refused as TooLarge.
    int maxMilliseconds = 1500;
};

struct Rendering {
    QImage image; // transparent where nothing was drawn; null unless Ok
    Status status = Status::NotWmf;
};

// Whether the bytes begin like a metafile: the placeable key, or a plain
// header of either type with the header size and a known version.
bool looksLikeWmf(QByteArrayView data);

// The picture's size is the placeable header's bounding box at 96 dots per
// inch, else the first window extent the file sets, else the extent of what
// it draws; brought within limits.minSide and limits.maxSide, keeping its shape.
Rendering render(QByteArrayView data, const Limits &limits = {});

} // namespace wmf
