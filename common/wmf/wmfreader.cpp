#include "wmfreader.h"

#include "dib.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace wmf {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kPlaceableSize = 22;
constexpr qint64 kHeaderSize = 18;
constexpr qint64 kRecordHeaderWords = 3;
// SaveDC beyond this depth is ignored: no real picture nests so deep, and a
// file of nothing but SaveDC records must not take memory without bound.
constexpr int kMaxSavedStates = 1024;
// Device coordinates are kept within this many pixels of the picture: far
// outside it (128 times the largest picture), as the raster engine's time
// grows with a shape's whole extent, seen or not.
constexpr double kCoordLimit = 1 << 18;
// What the raster engine spends, in units of one pixel filled with a solid
// colour, measured: on each scanline a filled shape spans, visible or not,
// and on each pixel of an outline's length, more for each pixel of the pen's
// width. A pattern or a hatch costs several times a solid colour on each
// pixel, as does a dashed pen on each pixel of its length; antialiased edges
// of curves and slanted lines double the cost of what they fill.
constexpr double kRowCost = 300;
constexpr double kOutlineCost = 150;
constexpr double kPenWidthCost = 50;
constexpr double kTexturedCost = 7;
constexpr double kDashedCost = 4;
constexpr double kCurvedCost = 2;
// Text costs on each character laid out (shaping Arabic takes some 0.5 us a
// letter, whatever its size) and on each pixel of its size.
constexpr double kCharacterCost = 4000;
constexpr double kCharacterPixelCost = 75;
// Work that the paint budget does not see, bounded for the whole file: the
// characters of text laid out, and the pixels of bitmaps decoded.
constexpr qint64 kMaxTextCharacters = 1 << 22;
constexpr qint64 kMaxBitmapPixels = 1 << 28;

quint16 u16(const uchar *p) {
    return quint16(p[0] | p[1] << 8);
}
quint32 u32(const uchar *p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

struct Refused {
    Status status;
};
// Unwinds from any depth to the catch in render(), so the drawing methods need no error results of
// their own.
[[noreturn]] void refuse(Status status) {
    throw Refused{status};
}

// For the two DIB blits the high byte is also compared with the number of parameter words: 0x0B41
// >> 8 is 11, the count of a record that carries no bitmap.
enum Function : quint16 {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDc = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kOffsetWindowOrg = 0x020F,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
};

// Modes 2 to 6 matter as a range, because updateMapping() flips y for all of them; mode 3 is
// flipped too, though it has no name here.
enum MapMode : quint16 {
    kMmText = 1,
    kMmLoMetric = 2,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8,
};

// The parameters of one record as 16-bit words. Reading past them refuses
// the file: the record is shorter than what it says it holds.
class Params {
public:
    Params(const uchar *data, qint64 words) : data_(data), words_(words) {}
    qint64 words() const { return words_; }
    // The readers below check themselves through this. Methods also call it ahead of a loop, so
    // that a bad count is refused before memory is set aside for it.
    void need(qint64 words) const {
        if (words > words_)
            refuse(Status::Damaged);
    }
    qint16 s(qint64 i) const { return qint16(w(i)); }
    quint16 w(qint64 i) const {
        need(i + 1);
        return u16(data_ + 2 * i);
    }
    // The low word comes first. d(0) covers words 0 and 1, so the next parameter is at index 2.
    quint32 d(qint64 i) const {
        need(i + 2);
        return u32(data_ + 2 * i);
    }
    // fromWord counts words but count is in bytes: in a record of 5 words, bytes(3, 4) just fits
    // and bytes(3, 5) is refused. The view points into the record and copies nothing.
    QByteArrayView bytes(qint64 fromWord, qint64 count) const {
        need(fromWord);
        if (count < 0 || count > 2 * (words_ - fromWord))
            refuse(Status::Damaged);
        return {data_ + 2 * fromWord, count};
    }
    QByteArrayView rest(qint64 fromWord) const { return bytes(fromWord, 2 * (words_ - fromWord)); }

private:
    const uchar *data_;
    qint64 words_;
};

// Red is the lowest byte and the highest byte is ignored, so 0x000000FF is red and 0x00FF0000 is
// blue.
QColor colour(quint32 ref) {
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

struct Pen {
    quint16 style = 0;
    qint16 width = 0;
    QColor colour = Qt::black;
};

struct Brush {
    quint16 style = 0;
    QColor colour = Qt::white;
    quint16 hatch = 0;
    // Shared by every copy of the brush: in the object table, selected, and
    // in saved states. Its bytes count as kept for as long as any holds it.
    std::shared_ptr<const QImage> pattern;
};

// The height is in logical units, and its sign tells font() how to read it. The escapement is in
// tenths of a degree and is applied by text_() as a rotation.
struct Font {
    qint16 height = 0;
    qint16 escapement = 0;
    qint16 weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    QString face;
};

// Palettes, regions and bitmap pattern brushes of the old kind take a place in
// the object table like any other object; we do not draw with them.
struct OtherObject {};

using Object = std::variant<Pen, Brush, Font, OtherObject>;

// What SaveDC copies and RestoreDC brings back. The scale and offset derived from it live in
// Player, and the painter holds its own clip, so both must be refreshed whenever a whole state is
// replaced.
struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    QColor textColour = Qt::black;
    QColor bkColour = Qt::white;
    quint16 bkMode = 2;       // OPAQUE
    quint16 polyFillMode = 1; // ALTERNATE
    quint16 textAlign = 0;
    quint16 mapMode = kMmText;
    QPointF windowOrg;
    QPointF windowExt{1, 1};
    // While this is false, updateMapping() leaves logical units unscaled, whatever windowExt
    // holds.
    bool windowExtSet = false;
    QPointF position;
    std::optional<QRegion> clip; // in device pixels
};

// How the page, the window scaled to a unit square (or the logical units as
// they are, when the file sets no window extent), lands on the picture.
struct Frame {
    // A page point is multiplied by ax and ay and then moved by tx and ty. The defaults change
    // nothing, so the measuring pass gets its result in logical units.
    double ax = 1, ay = 1, tx = 0, ty = 0;
    QSize size{1, 1};
};

struct Layout {
    qint64 recordsAt = 0;
    bool placeable = false;
    QRectF boundingBox;
    double unitsPerInch = 0;
    quint16 objectCount = 0;
    // The first origin and the first extent without a zero side found among the records. Later
    // ones take effect as they are played.
    std::optional<QPointF> windowOrg;
    std::optional<QPointF> windowExt;
};

// Walks the header and the records once, checking the lengths of all of them
// against the file, before anything is drawn.
Layout scan(QByteArrayView data) {
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    const qint64 size = data.size();
    Layout layout;
    qint64 at = 0;
    if (size >= 4 && u32(bytes) == kPlaceableKey) {
        if (size < kPlaceableSize)
            refuse(Status::Damaged);
        // The corners are signed words at offsets 6, 8, 10 and 12, so the box may begin left of
        // zero or above it.
        const auto coord = [&](int i) { return qint16(u16(bytes + 6 + 2 * i)); };
        const double left = coord(0), top = coord(1), right = coord(2), bottom = coord(3);
        layout.boundingBox = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        layout.unitsPerInch = u16(bytes + 14);
        if (layout.boundingBox.width() == 0 || layout.boundingBox.height() == 0 ||
            layout.unitsPerInch == 0)
            refuse(Status::Damaged);
        layout.placeable = true;
        at = kPlaceableSize;
    }
    if (size - at < kHeaderSize) {
        // Once the placeable key has been seen, a bad header means a damaged metafile. Without the
        // key, the same bytes are taken for some other format.
        if (layout.placeable)
            refuse(Status::Damaged);
        refuse(Status::NotWmf);
    }
    const uchar *header = bytes + at;
    const quint16 type = u16(header), headerWords = u16(header + 2), version = u16(header + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        refuse(layout.placeable ? Status::Damaged : Status::NotWmf);
    // The header counts words. Doubling in 64 bits keeps a large count from wrapping: 0x80000000
    // doubled in 32 bits would be 0.
    const qint64 declaredBytes = qint64(u32(header + 6)) * 2;
    if (declaredBytes > size - at || declaredBytes < kHeaderSize)
        refuse(Status::Damaged);
    layout.objectCount = u16(header + 10);
    // Worked out before at moves on, because the declared size includes the header.
    const qint64 declaredEnd = at + declaredBytes;

    at += kHeaderSize;
    layout.recordsAt = at;
    for (;;) {
        if (at == size) {
            // A writer that left out the end record is forgiven when the
            // records fill exactly the size the header gives.
            if (at == declaredEnd)
                break;
            refuse(Status::Damaged);
        }
        if (size - at < 2 * kRecordHeaderWords)
            refuse(Status::Damaged);
        const qint64 words = u32(bytes + at);
        // The lower limit keeps the walk moving, since a size of 0 would make it read the same
        // record forever. The upper limit keeps the whole record inside the data.
        if (words < kRecordHeaderWords || words > (size - at) / 2)
            refuse(Status::Damaged);
        const quint16 function = u16(bytes + at + 4);
        // The end record has passed the length check as well. Bytes after it are ignored, here and
        // in play().
        if (function == kEof)
            break;
        const Params params(bytes + at + 6, words - kRecordHeaderWords);
        if (params.words() >= 2 && (function == kSetWindowOrg || function == kSetWindowExt)) {
            // The parameters are stored last first, so y is word 0 and x is word 1.
            const QPointF point(params.s(1), params.s(0));
            if (function == kSetWindowOrg && !layout.windowOrg)
                layout.windowOrg = point;
            // An extent with a zero side is passed over, because updateMapping() divides by both
            // sides.
            if (function == kSetWindowExt && !layout.windowExt && point.x() != 0 && point.y() != 0)
                layout.windowExt = point;
        }
        at += 2 * words;
    }
    return layout;
}

const char *codecFor(quint8 charset) {
    switch (charset) {
    case 2: // SYMBOL_CHARSET: the font's own glyphs, byte for byte
        return "ISO-8859-1";
    case 77:
        return "macintosh";
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    default:
        return "windows-1252";
    }
}

// Plays the records once. Without a painter it only measures the extent of
// what they draw; with one it draws them.
class Player {
public:
    Player(QByteArrayView data, const Layout &layout, const Limits &limits, const Frame &frame,
           const QElapsedTimer &clock, QPainter *painter)
        : data_(data), layout_(layout), limits_(limits), frame_(frame), clock_(clock),
          painter_(painter), objects_(layout.objectCount) {
        budget_ = limits.paintBudget * double(frame.size.width()) * frame.size.height() + 1e6;
        // The file stays in memory while it is played, and so does the picture.
        heldBytes_ =
            data.size() + (painter ? 4 * qint64(frame.size.width()) * frame.size.height() : 0);
        if (layout.placeable) {
            state_.windowOrg = layout.boundingBox.topLeft();
            state_.windowExt = {layout.boundingBox.width(), layout.boundingBox.height()};
            state_.windowExtSet = true;
        }
        if (layout.windowOrg)
            state_.windowOrg = *layout.windowOrg;
        if (layout.windowExt) {
            state_.windowExt = *layout.windowExt;
            state_.windowExtSet = true;
        }
        updateMapping();
        if (painter_) {
            painter_->setRenderHint(QPainter::Antialiasing);
            painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        }
    }

    void play() {
        const auto *bytes = reinterpret_cast<const uchar *>(data_.data());
        qint64 at = layout_.recordsAt;
        while (at < data_.size()) {
            const qint64 words = u32(bytes + at);
            const quint16 function = u16(bytes + at + 4);
            if (function == kEof)
                break;
            // However the cost model prices what the records draw, the
            // program must not stay busy with one file for long.
            if (clock_.hasExpired(limits_.maxMilliseconds))
                refuse(Status::TooLarge);
            record(function, Params(bytes + at + 6, words - kRecordHeaderWords));
            at += 2 * words;
        }
    }

    // The extent of what was drawn, in device units; none when nothing was.
    std::optional<QRectF> drawn() const {
        // The limits start out inverted and stay so until charge() is given a first shape.
        if (minX_ > maxX_ || minY_ > maxY_)
            return std::nullopt;
        return QRectF(QPointF(minX_, minY_), QPointF(maxX_, maxY_));
    }

private:
    // Many records store their parameters in the reverse order of the drawing call, which is why y
    // is read from a lower word than x, and a rectangle from word 3 down to word 0. State changes
    // happen here at once; drawing goes to methods that ask charge() first.
    void record(quint16 function, const Params &p) {
        switch (function) {
        case kSaveDc:
            if (saved_.size() < kMaxSavedStates)
                saved_.push_back(state_);
            break;
        case kRestoreDc:
            restoreDc(p.s(0));
            break;
        case kSetBkColor:
            state_.bkColour = colour(p.d(0));
            break;
        case kSetTextColor:
            state_.textColour = colour(p.d(0));
            break;
        case kSetBkMode:
            state_.bkMode = p.w(0);
            break;
        case kSetPolyFillMode:
            state_.polyFillMode = p.w(0);
            break;
        case kSetTextAlign:
            state_.textAlign = p.w(0);
            break;
        case kSetMapMode:
            state_.mapMode = p.w(0);
            updateMapping();
            break;
        case kSetWindowOrg:
            state_.windowOrg = QPointF(p.s(1), p.s(0));
            updateMapping();
            break;
        case kSetWindowExt:
            // A zero side leaves the old extent in force, as a division by it would follow.
            if (p.s(0) != 0 && p.s(1) != 0) {
                state_.windowExt = QPointF(p.s(1), p.s(0));
                state_.windowExtSet = true;
                updateMapping();
            }
            break;
        case kOffsetWindowOrg:
            state_.windowOrg += QPointF(p.s(1), p.s(0));
            updateMapping();
            break;
        case kScaleWindowExt:
            // x is scaled by word 3 over word 2 and y by word 1 over word 0. A zero below the line
            // would give infinity, and one above it a zero extent. Scaling an extent of 1000 by 1
            // over 2 gives 500, which doubles the size of what is drawn afterwards.
            if (p.s(0) != 0 && p.s(2) != 0 && p.s(1) != 0 && p.s(3) != 0) {
                state_.windowExt.rx() *= double(p.s(3)) / p.s(2);
                state_.windowExt.ry() *= double(p.s(1)) / p.s(0);
                updateMapping();
            }
            break;
        case kIntersectClipRect:
        case kExcludeClipRect:
            clipRect(function == kIntersectClipRect, mapRect(p.s(3), p.s(2), p.s(1), p.s(0)));
            break;
        case kMoveTo:
            state_.position = QPointF(p.s(1), p.s(0));
            break;
        case kLineTo: {
            const QPointF to(p.s(1), p.s(0));
            // Drawn before the position moves, as the line starts at the old one.
            strokeLine(QPolygonF{map(state_.position), map(to)});
            state_.position = to;
            break;
        }
        case kRectangle:
            fillShape(Shape::Rectangle, mapRect(p.s(3), p.s(2), p.s(1), p.s(0)));
            break;
        case kEllipse:
            fillShape(Shape::Ellipse, mapRect(p.s(3), p.s(2), p.s(1), p.s(0)));
            break;
        case kRoundRect:
            roundRect(p);
            break;
        case kArc:
        case kPie:
        case kChord:
            arc(function, p);
            break;
        case kPolygon:
        case kPolyline:
            poly(function == kPolygon, p);
            break;
        case kPolyPolygon:
            polyPolygon(p);
            break;
        case kSetPixel:
            setPixel(p);
            break;
        case kTextOut: {
            const qint64 length = p.w(0);
            // The string is padded to whole words and the position follows it: 5 bytes take 3
            // words, so y is word 4 and x is word 5.
            const qint64 stringWords = (length + 1) / 2;
            const QByteArrayView text = p.bytes(1, length);
            text_(QPointF(p.s(2 + stringWords), p.s(1 + stringWords)), text, 0, {});
            break;
        }
        case kExtTextOut:
            extTextOut(p);
            break;
        case kPatBlt:
            patBlt(p.d(0), QPointF(p.s(5), p.s(4)), QPointF(p.s(3), p.s(2)));
            break;
        case kStretchDib:
            // Words 3 to 6 describe the source and words 7 to 10 the target, and the bitmap starts
            // at word 11. A 1 in word 2 means that its colour table holds palette indices.
            blit(p.d(0), 11, p, QRect(p.s(6), p.s(5), p.s(4), p.s(3)), QPointF(p.s(10), p.s(9)),
                 QPointF(p.s(8), p.s(7)), p.w(2) == 1);
            break;
        case kDibStretchBlt:
            // Exactly 11 words means that there is no bitmap. Word 6 is then skipped, which puts
            // the four target values one word later than in the other form.
            if (p.words() == (function >> 8))
                patBlt(p.d(0), QPointF(p.s(10), p.s(9)), QPointF(p.s(8), p.s(7)));
            else
                blit(p.d(0), 10, p, QRect(p.s(5), p.s(4), p.s(3), p.s(2)), QPointF(p.s(9), p.s(8)),
                     QPointF(p.s(7), p.s(6)), false);
            break;
        case kDibBitBlt:
            // The form without a bitmap has 9 words and skips word 4. With a bitmap, words 4 and 5
            // serve as the size of both source and target, since this record does not stretch.
            if (p.words() == (function >> 8))
                patBlt(p.d(0), QPointF(p.s(8), p.s(7)), QPointF(p.s(6), p.s(5)));
            else
                blit(p.d(0), 8, p, QRect(p.s(3), p.s(2), p.s(5), p.s(4)), QPointF(p.s(7), p.s(6)),
                     QPointF(p.s(5), p.s(4)), false);
            break;
        case kCreatePenIndirect:
            // The width is stored as a point, and its y part in word 2 is not used.
            create(Pen{p.w(0), p.s(1), colour(p.d(3))});
            break;
        case kCreateBrushIndirect:
            create(Brush{p.w(0), colour(p.d(1)), p.w(3), {}});
            break;
        case kDibCreatePatternBrush:
            dibPatternBrush(p);
            break;
        case kCreateFontIndirect:
            createFont(p);
            break;
        case kCreatePalette:
        case kCreatePatternBrush:
        case kCreateRegion:
            create(OtherObject{});
            break;
        case kSelectObject:
            selectObject(p.w(0));
            break;
        case kDeleteObject:
            // The state holds its own copies of selected objects, so deleting one leaves the
            // current pen, brush and font as they are. Moving firstFree_ down lets create() find
            // the gap.
            slot(p.w(0)).reset();
            firstFree_ = std::min<size_t>(firstFree_, p.w(0));
            break;
        default:
            break; // its length was checked; what it does is not drawn
        }
    }

    // Objects ---------------------------------------------------------------

    // A new object takes the lowest free place in the table.
    template <typename T> void create(T object) {
        // The search goes on from firstFree_ and not from 0, so a long run of creations does not
        // walk the table again each time. If places 1 and 4 of a full table are deleted, the next
        // two objects go to 1 and then to 4.
        while (firstFree_ < objects_.size() && objects_[firstFree_])
            ++firstFree_;
        if (firstFree_ == objects_.size())
            refuse(Status::Damaged); // more objects at once than the header says
        objects_[firstFree_].emplace(std::in_place_type<T>, std::move(object));
    }

    // An index outside the table refuses the file. A place inside it may be empty, which the
    // callers must expect.
    std::optional<Object> &slot(quint16 index) {
        if (index >= objects_.size())
            refuse(Status::Damaged);
        return objects_[index];
    }

    // Copies the object into the state. An OtherObject matches none of the three types, so
    // selecting one changes nothing.
    void selectObject(quint16 index) {
        const std::optional<Object> &entry = slot(index);
        if (!entry)
            return; // selecting a deleted object changes nothing, as in GDI
        if (const auto *pen = std::get_if<Pen>(&*entry))
            state_.pen = *pen;
        else if (const auto *brush = std::get_if<Brush>(&*entry))
            state_.brush = *brush;
        else if (const auto *font = std::get_if<Font>(&*entry))
            state_.font = *font;
    }

    void createFont(const Params &p) {
        // The fixed part is 9 words long. The name after it may be missing, and font() then uses
        // its fallback face.
        p.need(9);
        Font font;
        font.height = p.s(0);
        font.escapement = p.s(2);
        font.weight = p.s(4);
        // Two byte-sized values share a word: word 5 holds italic in its low byte and underline in
        // its high byte, and word 6 holds strike-out and the charset.
        font.italic = p.w(5) & 0xFF;
        font.underline = p.w(5) >> 8;
        font.strikeOut = p.w(6) & 0xFF;
        font.charset = quint8(p.w(6) >> 8);
        // Takes at most 32 bytes and fewer when the record ends earlier; a zero byte cuts the name
        // short.
        QByteArrayView face = p.rest(9).first(std::min<qint64>(32, 2 * (p.words() - 9)));
        const qsizetype end = face.indexOf('\0');
        if (end >= 0)
            face = face.first(end);
        font.face = QString::fromLatin1(face);
        create(font);
    }

    void dibPatternBrush(const Params &p) {
        Brush brush;
        brush.style = 3; // BS_PATTERN
        // The pattern's origin is the picture's corner: no more of it than
        // the picture's size is ever seen. When measuring, the picture is at
        // most maxSide on each side.
        const QSize most = painter_ ? frame_.size : QSize(limits_.maxSide, limits_.maxSide);
        const QImage image = bitmap(p.rest(2), p.w(1) == 1, most).image;
        if (!image.isNull()) {
            const qint64 bytes = image.sizeInBytes();
            *keptBytes_ += bytes;
            brush.pattern = std::shared_ptr<const QImage>(
                new QImage(image), [kept = keptBytes_, bytes](const QImage *pattern) {
                    *kept -= bytes;
                    delete pattern;
                });
        }
        brush.colour = Qt::gray;
        create(std::move(brush));
    }

    // A bitmap of a record, checked; decoded only when drawing, at most the
    // `most` part of it. One that cannot be decoded refuses the file: drawn
    // without it, the picture would be blank where the file means it to show.
    // Decoding may take what the file, the picture and the patterns kept
    // leave of limits_.maxHeldBytes, divided by `copies` when the drawing
    // takes further copies of the bitmap.
    Dib bitmap(QByteArrayView bytes, bool paletteIndices, QSize most = {}, int copies = 1) {
        const qint64 allowed = (limits_.maxHeldBytes - heldBytes_ - *keptBytes_) / copies;
        Dib dib = decodeDib(bytes, std::max<qint64>(0, allowed), paletteIndices,
                            painter_ != nullptr, most);
        if (dib.status == DibStatus::Damaged || dib.status == DibStatus::Unsupported)
            refuse(Status::Damaged);
        if (dib.status == DibStatus::TooLarge)
            refuse(Status::TooLarge);
        bitmapPixels_ += qint64(dib.image.width()) * dib.image.height();
        if (bitmapPixels_ > kMaxBitmapPixels)
            refuse(Status::TooLarge);
        return dib;
    }

    void restoreDc(qint16 which) {
        qint64 keep = 0; // how many saved states remain after the restore
        // With 3 saved states, -1 keeps 2 and restores the third, while -3 keeps none and restores
        // the first, just as 1 does.
        if (which < 0)
            keep = qint64(saved_.size()) + which;
        else
            keep = qint64(which) - 1;
        if (keep < 0 || keep >= qint64(saved_.size()))
            return; // GDI refuses a restore with nothing to restore
        state_ = saved_[keep];
        saved_.resize(keep);
        updateMapping();
        applyClip();
    }

    // Mapping ---------------------------------------------------------------

    void updateMapping() {
        double sx = 1, sy = 1;
        if (state_.windowExtSet) {
            sx = 1 / state_.windowExt.x();
            sy = 1 / state_.windowExt.y();
        }
        if (state_.mapMode >= kMmLoMetric && state_.mapMode <= kMmTwips)
            sy = -sy; // the fixed metric modes count y upwards
        kx_ = frame_.ax * sx;
        ky_ = frame_.ay * sy;
        // Isotropic mode uses the smaller scale on both axes and keeps the signs: 0.5 and -0.2
        // become 0.2 and -0.2.
        if (state_.mapMode == kMmIsotropic) {
            const double k = std::min(std::abs(kx_), std::abs(ky_));
            kx_ = std::copysign(k, kx_);
            ky_ = std::copysign(k, ky_);
        }
        // Window extents scaled without end must not turn into infinities.
        const auto bounded = [](double k) {
            if (!std::isfinite(k))
                return k < 0 ? -1e9 : 1e9;
            // The lower limit keeps the scale away from zero, as text_() divides by it. The sign
            // is kept, so a flipped axis stays flipped.
            return std::copysign(std::clamp(std::abs(k), 1e-9, 1e9), k);
        };
        kx_ = bounded(kx_);
        ky_ = bounded(ky_);
        bx_ = frame_.tx - state_.windowOrg.x() * kx_;
        by_ = frame_.ty - state_.windowOrg.y() * ky_;
        if (!std::isfinite(bx_) || !std::isfinite(by_))
            bx_ = by_ = 0;
    }

    static double limited(double v) {
        // NaN is tested first because a clamp does not stop it: its comparisons with both limits
        // are false.
        return std::isnan(v) ? 0 : std::clamp(v, -kCoordLimit, kCoordLimit);
    }
    QPointF map(QPointF logical) const {
        return {limited(logical.x() * kx_ + bx_), limited(logical.y() * ky_ + by_)};
    }
    QPointF map(double x, double y) const { return map(QPointF(x, y)); }
    // Normalized after mapping, because swapped corners or a negative scale can turn the rectangle
    // round.
    QRectF mapRect(double left, double top, double right, double bottom) const {
        return QRectF(map(left, top), map(right, bottom)).normalized();
    }
    double scaleX() const { return std::abs(kx_); }
    double scaleY() const { return std::abs(ky_); }
    // The widest pen and largest text drawn: a few times the picture, or
    // when measuring (in logical units, the picture's size not yet known)
    // the widest the format can give.
    double maxLength() const {
        if (!painter_)
            return 4.0 * 65536;
        return 4.0 * std::max(frame_.size.width(), frame_.size.height());
    }

    // Drawing ---------------------------------------------------------------

    // Counts the cost of drawing a shape of `bounds` (its whole extent, each
    // pixel of it visible at `perPixel`, and `extra` for its outline) against
    // the budget; when measuring, extends the extent drawn instead. Returns
    // whether there is anything to draw.
    bool charge(const QRectF &bounds, double extra = 0, double perPixel = 1) {
        if (!painter_) {
            minX_ = std::min(minX_, bounds.left());
            minY_ = std::min(minY_, bounds.top());
            maxX_ = std::max(maxX_, bounds.right());
            maxY_ = std::max(maxY_, bounds.bottom());
            return false;
        }
        const QRectF visible = bounds.intersected(QRectF(QPointF(0, 0), frame_.size));
        spend(visible.width() * visible.height() * perPixel + kRowCost * bounds.height() + extra +
              16);
        return true;
    }

    // charge() calls this ahead of the drawing it pays for, so a file is stopped before the costly
    // call and not after it.
    void spend(double cost) {
        spent_ += cost;
        if (spent_ > budget_)
            refuse(Status::TooLarge);
    }

    // The cost of an outline of `length` pixels with the current pen.
    double outlineCost(double length) const {
        const int style = state_.pen.style & 0x0F;
        const bool dashed = style >= 1 && style <= 4; // PS_DASH to PS_DASHDOTDOT
        return length * (kOutlineCost + kPenWidthCost * penWidth()) * (dashed ? kDashedCost : 1);
    }
    double edgeCost(const QPolygonF &points, bool closed) const {
        double length = 0;
        for (qsizetype i = 1; i <= points.size(); ++i) {
            if (i == points.size() && !closed)
                break;
            const QPointF d = points[i % points.size()] - points[i - 1];
            length += std::abs(d.x()) + std::abs(d.y());
        }
        return outlineCost(length);
    }
    double edgeCost(const QRectF &rect) const {
        return outlineCost(2 * (rect.width() + rect.height()));
    }
    // The cost of a pixel filled with the current brush, in a shape of
    // antialiased edges when `curved`.
    double fillCost(bool curved) const {
        const Qt::BrushStyle style = brush().style();
        const bool textured = style != Qt::SolidPattern && style != Qt::NoBrush;
        return (textured ? kTexturedCost : 1) * (curved ? kCurvedCost : 1);
    }

    QPen pen() const {
        const Pen &pen = state_.pen;
        // One word packs three choices: the dash pattern in the low four bits, the line cap in
        // bits 8 to 11 and the join in bits 12 to 15.
        const int style = pen.style & 0x0F;
        if (style == 5) // PS_NULL
            return Qt::NoPen;
        QPen q(pen.colour);
        // A width of 0 still draws a line of one pixel. The upper limit keeps a huge width from
        // turning into a stroke far larger than the picture.
        q.setWidthF(std::clamp(pen.width * scaleX(), 1.0, maxLength()));
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                   Qt::DashDotLine, Qt::DashDotDotLine};
        q.setStyle(style < 5 ? kStyles[style] : Qt::SolidLine);
        switch (pen.style & 0x0F00) {
        case 0x0100:
            q.setCapStyle(Qt::SquareCap);
            break;
        case 0x0200:
            q.setCapStyle(Qt::FlatCap);
            break;
        default:
            q.setCapStyle(Qt::RoundCap);
        }
        switch (pen.style & 0xF000) {
        case 0x1000:
            q.setJoinStyle(Qt::BevelJoin);
            break;
        case 0x2000:
            q.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            q.setJoinStyle(Qt::RoundJoin);
        }
        return q;
    }
    // Must give the same width as pen(), because the callers use it to size the area they charge.
    // A null pen gives 0.
    double penWidth() const {
        return (state_.pen.style & 0x0F) == 5
                   ? 0
                   : std::clamp(state_.pen.width * scaleX(), 1.0, maxLength());
    }

    QBrush brush() const {
        const Brush &brush = state_.brush;
        switch (brush.style) {
        case 1: // BS_NULL
            return Qt::NoBrush;
        case 2: { // BS_HATCHED
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                          Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(brush.colour, brush.hatch < 6 ? kHatches[brush.hatch] : Qt::SolidPattern);
        }
        case 3:
        case 5:
        case 6:
            if (brush.pattern)
                return QBrush(*brush.pattern);
            return QBrush(brush.colour);
        default:
            return QBrush(brush.colour);
        }
    }

    // The painter keeps its settings from one record to the next, while selecting an object
    // changes only state_. This carries the state over just before a shape is drawn. In opaque
    // mode the background colour fills the gaps of dashed pens and hatches.
    void prepare(bool withPen, bool withBrush) {
        painter_->setPen(withPen ? pen() : QPen(Qt::NoPen));
        painter_->setBrush(withBrush ? brush() : QBrush(Qt::NoBrush));
        painter_->setBackgroundMode(state_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_->setBackground(state_.bkColour);
    }

    Qt::FillRule fillRule() const {
        return state_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
    }

    void strokeLine(const QPolygonF &points) {
        const double width = penWidth();
        // charge() comes before the test of the width, so a line with a null pen still counts
        // towards the measured extent. The box grows by the full pen width on each side, where
        // half of it would cover a plain stroke.
        if (!charge(points.boundingRect().adjusted(-width, -width, width, width),
                    edgeCost(points, false)) ||
            width == 0)
            return;
        prepare(true, false);
        painter_->drawPolyline(points);
    }

    enum class Shape { Rectangle, Ellipse };

    void fillShape(Shape shape, const QRectF &rect) {
        const double width = penWidth();
        if (!charge(rect.adjusted(-width, -width, width, width), edgeCost(rect),
                    fillCost(shape == Shape::Ellipse)))
            return;
        prepare(true, true);
        if (shape == Shape::Rectangle)
            painter_->drawRect(rect);
        else
            painter_->drawEllipse(rect);
    }

    void roundRect(const Params &p) {
        const QRectF rect = mapRect(p.s(5), p.s(4), p.s(3), p.s(2));
        const double rx = std::min(std::abs(p.s(1)) * scaleX() / 2, rect.width() / 2);
        const double ry = std::min(std::abs(p.s(0)) * scaleY() / 2, rect.height() / 2);
        const double width = penWidth();
        if (!charge(rect.adjusted(-width, -width, width, width), edgeCost(rect), fillCost(true)))
            return;
        prepare(true, true);
        painter_->drawRoundedRect(rect, rx, ry);
    }

    // The angle, in sixteenths of a degree as QPainter counts them, of the
    // point where the ray from the ellipse's centre through `point` meets it.
    static int angleOf(const QRectF &rect, QPointF point) {
        const QPointF c = rect.center();
        // The tiny minimum keeps a rectangle without width or height from causing a division by
        // zero.
        const double rx = std::max(rect.width() / 2, 1e-9), ry = std::max(rect.height() / 2, 1e-9);
        // Dividing by the radii gives the angle on the circle that is stretched into the ellipse,
        // and y is negated because it grows downwards. In a rectangle of 200 by 100, a point 50
        // right of and 50 above the centre gives atan2(1, 0.5), which is 63.43 degrees, and 1015
        // is returned.
        const double degrees =
            std::atan2(-(point.y() - c.y()) / ry, (point.x() - c.x()) / rx) * 180 / M_PI;
        return int(std::lround(degrees * 16));
    }

    void arc(quint16 function, const Params &p) {
        const QRectF rect = mapRect(p.s(7), p.s(6), p.s(5), p.s(4));
        const int start = angleOf(rect, map(p.s(3), p.s(2)));
        const int end = angleOf(rect, map(p.s(1), p.s(0)));
        // Arcs run counter-clockwise from the start radial to the end radial;
        // the same radial twice draws the whole ellipse.
        int span = ((end - start) % 5760 + 5760) % 5760;
        if (span == 0)
            span = 5760;
        const double width = penWidth();
        if (!charge(rect.adjusted(-width, -width, width, width), edgeCost(rect),
                    function == kArc ? 1 : fillCost(true)))
            return;
        prepare(true, function != kArc);
        if (function == kArc)
            painter_->drawArc(rect, start, span);
        else if (function == kPie)
            painter_->drawPie(rect, start, span);
        else
            painter_->drawChord(rect, start, span);
    }

    // Points are stored with x first, unlike the reversed position records. The length is checked
    // before reserve(), so memory is set aside only for points that the record holds.
    QPolygonF points(const Params &p, qint64 fromWord, qint64 count) const {
        p.need(fromWord + 2 * count);
        QPolygonF polygon;
        polygon.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            polygon.append(map(p.s(fromWord + 2 * i), p.s(fromWord + 2 * i + 1)));
        return polygon;
    }

    void poly(bool closed, const Params &p) {
        const QPolygonF polygon = points(p, 1, p.w(0));
        if (polygon.isEmpty())
            return;
        const double width = penWidth();
        if (!charge(polygon.boundingRect().adjusted(-width, -width, width, width),
                    edgeCost(polygon, closed), closed ? fillCost(true) : 1))
            return;
        if (closed) {
            prepare(true, true);
            painter_->drawPolygon(polygon, fillRule());
        } else if (width > 0) {
            prepare(true, false);
            painter_->drawPolyline(polygon);
        }
    }

    void polyPolygon(const Params &p) {
        const qint64 count = p.w(0);
        p.need(1 + count);
        qint64 total = 0;
        for (qint64 i = 0; i < count; ++i)
            total += p.w(1 + i);
        p.need(1 + count + 2 * total);
        QPainterPath path;
        path.setFillRule(fillRule());
        double cost = 0;
        const double width = penWidth();
        qint64 at = 1 + count;
        for (qint64 i = 0; i < count; ++i) {
            const QPolygonF polygon = points(p, at, p.w(1 + i));
            at += 2 * polygon.size();
            if (polygon.isEmpty())
                continue;
            cost += edgeCost(polygon, true);
            path.addPolygon(polygon);
            path.closeSubpath();
        }
        if (path.isEmpty() || !charge(path.boundingRect().adjusted(-width, -width, width, width),
                                      cost, fillCost(true)))
            return;
        prepare(true, true);
        painter_->drawPath(path);
    }

    void setPixel(const Params &p) {
        const QPointF at = map(p.s(3), p.s(2));
        // Snapped down to whole pixels, so antialiasing cannot spread the dot over its neighbours.
        const QRectF pixel(std::floor(at.x()), std::floor(at.y()), 1, 1);
        if (!charge(pixel))
            return;
        painter_->fillRect(pixel, colour(p.d(0)));
    }

    void extTextOut(const Params &p) {
        const qint64 length = p.w(2);
        const quint16 options = p.w(3);
        qint64 at = 4;
        std::optional<QRectF> rect;
        // The record holds a rectangle only if one of these options is set, so the string starts
        // at word 8 with it and at word 4 without. Its corners are stored left, top, right,
        // bottom.
        if (options & 0x0006) { // ETO_OPAQUE, ETO_CLIPPED
            rect = mapRect(p.s(4), p.s(5), p.s(6), p.s(7));
            at += 4;
        }
        const QByteArrayView text = p.bytes(at, length);
        text_(QPointF(p.s(1), p.s(0)), text, options, rect);
    }

    // Each record's text on its own: half a character at the end of one is
    // dropped, not joined to the first byte of the next record.
    QString decode(QByteArrayView bytes) {
        const char *name = codecFor(state_.font.charset);
        auto found = decoders_.find(name);
        if (found == decoders_.end())
            found = decoders_.emplace(name, std::make_unique<QStringDecoder>(name)).first;
        QStringDecoder &decoder = *found->second;
        QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        decoder.resetState();
        text.remove(QChar(0));
        return text;
    }

    QFont font() const {
        const Font &font = state_.font;
        QFont q(font.face.isEmpty() ? QStringLiteral("DejaVu Sans") : font.face);
        // A height of 0 keeps these 12 pixels. At a scale of 0.5, a height of -20 gives 10 pixels
        // and a height of 20 gives 8.
        double pixels = 12;
        if (font.height < 0)
            pixels = -double(font.height) * scaleY();
        else if (font.height > 0)
            pixels = font.height * scaleY() * 0.8; // a cell height holds the internal leading
        q.setPixelSize(int(std::clamp(std::round(pixels), 1.0, maxLength())));
        // A weight of 0 or less leaves the default weight of QFont.
        if (font.weight > 0)
            q.setWeight(QFont::Weight(std::clamp<int>(font.weight, 100, 900)));
        q.setItalic(font.italic);
        q.setUnderline(font.underline);
        q.setStrikeOut(font.strikeOut);
        return q;
    }

    void text_(QPointF logical, QByteArrayView bytes, quint16 options,
               const std::optional<QRectF> &rect) {
        if (rect && (options & 0x0002)) { // ETO_OPAQUE
            if (charge(*rect)) {
                painter_->fillRect(*rect, state_.bkColour);
            }
        }
        // Text needs the platform's fonts, which only a GUI application has.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        const QString text = decode(bytes);
        if (text.isEmpty())
            return;
        textCharacters_ += text.size();
        if (textCharacters_ > kMaxTextCharacters)
            refuse(Status::TooLarge);
        const bool updatePosition = state_.textAlign & 0x0001; // TA_UPDATECP
        const QPointF anchor = map(updatePosition ? state_.position : logical);
        const QFont f = font();
        const QFontMetricsF metrics(f);
        const double width = metrics.horizontalAdvance(text);
        double dx = 0, dy = 0;
        switch (state_.textAlign & 0x0006) {
        case 0x0002: // TA_RIGHT
            dx = -width;
            break;
        case 0x0006: // TA_CENTER
            dx = -width / 2;
            break;
        }
        switch (state_.textAlign & 0x0018) {
        case 0x0008: // TA_BOTTOM
            dy = -metrics.descent();
            break;
        case 0x0018: // TA_BASELINE
            break;
        default: // TA_TOP
            dy = metrics.ascent();
        }
        if (updatePosition && scaleX() > 0)
            state_.position.rx() += (kx_ < 0 ? -width : width) / scaleX();
        const QRectF box(anchor.x() + dx, anchor.y() + dy - metrics.ascent(), width,
                         metrics.height());
        if (!charge(box,
                    double(text.size()) * (kCharacterCost + kCharacterPixelCost * f.pixelSize())))
            return;
        painter_->save();
        if (rect && (options & 0x0004)) // ETO_CLIPPED
            painter_->setClipRect(*rect, Qt::IntersectClip);
        painter_->translate(anchor);
        painter_->rotate(-state_.font.escapement / 10.0);
        const QRectF local(dx, dy - metrics.ascent(), width, metrics.height());
        if (state_.bkMode == 2 && !(rect && (options & 0x0002)))
            painter_->fillRect(local, state_.bkColour);
        painter_->setBackgroundMode(Qt::TransparentMode);
        painter_->setPen(state_.textColour);
        painter_->setFont(f);
        painter_->drawText(QPointF(dx, dy), text);
        painter_->restore();
    }

    void patBlt(quint32 rop, QPointF origin, QPointF extent) {
        const QRectF rect =
            mapRect(origin.x(), origin.y(), origin.x() + extent.x(), origin.y() + extent.y());
        QBrush fill;
        switch (rop) {
        case 0x00F00021: // PATCOPY
        case 0x005A0049: // PATINVERT, drawn as PATCOPY
            fill = brush();
            break;
        case 0x00000042: // BLACKNESS
            fill = QBrush(Qt::black);
            break;
        case 0x00FF0062: // WHITENESS
            fill = QBrush(Qt::white);
            break;
        default:
            return;
        }
        if (fill.style() == Qt::NoBrush ||
            !charge(rect, 0, fill.style() == Qt::SolidPattern ? 1 : kTexturedCost))
            return;
        painter_->fillRect(rect, fill);
    }

    // An operation not listed here is drawn as a plain copy, whereas patBlt() leaves such a record
    // out.
    static QPainter::CompositionMode compositionFor(quint32 rop) {
        switch (rop) {
        case 0x00EE0086: // SRCPAINT
            return QPainter::RasterOp_SourceOrDestination;
        case 0x008800C6: // SRCAND
            return QPainter::RasterOp_SourceAndDestination;
        case 0x00660046: // SRCINVERT
            return QPainter::RasterOp_SourceXorDestination;
        case 0x00330008: // NOTSRCCOPY
            return QPainter::RasterOp_NotSource;
        case 0x00440328: // SRCERASE
            return QPainter::RasterOp_SourceAndNotDestination;
        case 0x00BB0226: // MERGEPAINT
            return QPainter::RasterOp_NotSourceOrDestination;
        default: // SRCCOPY and the rest
            return QPainter::CompositionMode_SourceOver;
        }
    }

    // Draws the bitmap starting at parameter word `dibAt`, its part `source`
    // (in its own pixels, y counted from the bottom row for a bottom-up
    // bitmap) stretched over the logical rectangle at `origin` of `extent`.
    void blit(quint32 rop, qint64 dibAt, const Params &p, QRect source, QPointF origin,
              QPointF extent, bool paletteIndices) {
        const QPointF a = map(origin), b = map(origin + extent);
        const QRectF target = QRectF(a, b).normalized();
        const bool mirrorX = (b.x() < a.x()) != (source.width() < 0);
        const bool mirrorY = (b.y() < a.y()) != (source.height() < 0);
        // A mirrored bitmap is drawn from a copy of it.
        const Dib dib = bitmap(p.rest(dibAt), paletteIndices, {}, mirrorX || mirrorY ? 2 : 1);
        if (dib.status != DibStatus::Ok || source.width() == 0 || source.height() == 0 ||
            !charge(target))
            return;
        QImage image = dib.image;
        QRectF src = QRectF(source).normalized();
        if (dib.bottomUp)
            src.moveTop(image.height() - src.bottom());
        // Only the part of the source inside the bitmap is drawn, on the
        // matching part of the target.
        const QRectF inside = src.intersected(QRectF(image.rect()));
        if (inside.isEmpty())
            return;
        const double sx = target.width() / src.width(), sy = target.height() / src.height();
        QRectF part(target.left() + (inside.left() - src.left()) * sx,
                    target.top() + (inside.top() - src.top()) * sy, inside.width() * sx,
                    inside.height() * sy);
        if (mirrorX || mirrorY) {
            image = image.copy(inside.toAlignedRect()).mirrored(mirrorX, mirrorY);
            if (mirrorX)
                part.moveLeft(target.left() + target.right() - part.right());
            if (mirrorY)
                part.moveTop(target.top() + target.bottom() - part.bottom());
            painter_->setCompositionMode(compositionFor(rop));
            painter_->drawImage(part, image);
        } else {
            painter_->setCompositionMode(compositionFor(rop));
            painter_->drawImage(part, image, inside);
        }
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    void clipRect(bool intersect, const QRectF &rect) {
        // Clips are ignored while measuring, so a shape that is later clipped away still counts
        // towards the picture's extent.
        if (!painter_)
            return;
        const QRegion area(rect.toAlignedRect());
        // Without a clip the whole picture is the starting area, so an exclusion has something to
        // cut from. The region is kept in pixels, and later window changes do not move it.
        const QRegion current = state_.clip.value_or(QRegion(QRect(QPoint(0, 0), frame_.size)));
        state_.clip = intersect ? current.intersected(area) : current.subtracted(area);
        // Repeated exclusions can split the region into many rectangles, and each of them is paid
        // for.
        spend(16.0 * state_.clip->rectCount());
        applyClip();
    }

    void applyClip() {
        if (!painter_)
            return;
        // A restored state may have no clip while the painter still holds the last one, so
        // clipping has to be switched off.
        if (state_.clip)
            painter_->setClipRegion(*state_.clip);
        else
            painter_->setClipping(false);
    }

    QByteArrayView data_;
    const Layout &layout_;
    const Limits &limits_;
    const Frame frame_;
    const QElapsedTimer &clock_; // since the file began to be read
    QPainter *painter_;
    std::vector<std::optional<Object>> objects_;
    DcState state_;
    std::vector<DcState> saved_;
    double kx_ = 1, ky_ = 1, bx_ = 0, by_ = 0;
    size_t firstFree_ = 0; // no free place in the table comes before this one
    double spent_ = 0;
    qint64 textCharacters_ = 0;
    qint64 bitmapPixels_ = 0;
    qint64 heldBytes_ = 0; // the file and the picture
    // The patterns' bytes while brushes hold them; shared with the patterns'
    // deleters, so that it outlives whichever of them runs last.
    std::shared_ptr<qint64> keptBytes_ = std::make_shared<qint64>(0);
    double budget_ = 0;
    double minX_ = 1e300, minY_ = 1e300, maxX_ = -1e300, maxY_ = -1e300;
    std::map<const char *, std::unique_ptr<QStringDecoder>> decoders_;
};

// Scales both sides by one factor so that the longer one lies within the limits, which keeps the
// proportions. With a maxSide of 1000, 4000 by 1 would become 1000 by 0.25, and the shorter side
// is then raised to 1.
QSize fitted(double width, double height, const Limits &limits) {
    const double longest = std::max(width, height);
    double scale = 1;
    if (longest > limits.maxSide)
        scale = limits.maxSide / longest;
    else if (longest < limits.minSide)
        scale = limits.minSide / longest;
    return {std::max(1, int(std::lround(width * scale))),
            std::max(1, int(std::lround(height * scale)))};
}

} // namespace

// Tests the same key and header words as scan() but no lengths, so render() may still refuse data
// accepted here.
bool looksLikeWmf(QByteArrayView data) {
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    if (data.size() >= 4 && u32(bytes) == kPlaceableKey)
        return true;
    if (data.size() < 6)
        return false;
    const quint16 type = u16(bytes), headerWords = u16(bytes + 2), version = u16(bytes + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

Rendering render(QByteArrayView data, const Limits &limits) {
    QElapsedTimer clock;
    clock.start();
    try {
        const Layout layout = scan(data);
        Frame frame;
        if (layout.placeable) {
            frame.size = fitted(layout.boundingBox.width() * 96 / layout.unitsPerInch,
                                layout.boundingBox.height() * 96 / layout.unitsPerInch, limits);
        } else if (layout.windowExt) {
            frame.size =
                fitted(std::abs(layout.windowExt->x()), std::abs(layout.windowExt->y()), limits);
        }
        if (layout.placeable || layout.windowExt) {
            frame.ax = frame.size.width();
            frame.ay = frame.size.height();
        } else {
            // No frame given: measure what the records draw and frame that.
            Player measure(data, layout, limits, frame, clock, nullptr);
            measure.play();
            std::optional<QRectF> extent = measure.drawn();
            if (!extent) {
                QImage empty(limits.minSide, limits.minSide, QImage::Format_ARGB32_Premultiplied);
                empty.fill(Qt::transparent);
                return {empty, Status::Ok};
            }
            const QRectF drawn =
                extent->adjusted(0, 0, extent->width() == 0 ? 1 : 0, extent->height() == 0 ? 1 : 0);
            frame.size = fitted(drawn.width(), drawn.height(), limits);
            frame.ax = frame.size.width() / drawn.width();
            frame.ay = frame.size.height() / drawn.height();
            frame.tx = -drawn.left() * frame.ax;
            frame.ty = -drawn.top() * frame.ay;
        }
        QImage image(frame.size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {{}, Status::TooLarge};
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Player player(data, layout, limits, frame, clock, &painter);
            player.play();
        }
        return {image, Status::Ok};
    } catch (const Refused &refused) {
        return {{}, refused.status};
    }
}

} // namespace wmf
