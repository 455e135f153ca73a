// Files that a parent may pick as "a picture" on the counting screen, chosen
// through its real file dialog by typing their path: each is shown, or refused
// with the screen's message while Image5 keeps the picture it had, and loading
// it never takes much more memory than the loader's decode limit.
#include "countingscreen.h"
#include "fixturebytes.h"
#include "imagebox.h"
#include "look.h"
#include "modalanswers.h"
#include "picturefiles.h"
#include "pictureloader.h"
#include "wmfbuilder.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// What the screen is to make of a chosen file.
enum class Outcome {
    Shown,
    Unreadable, // refused with the screen's message for each kind
    TooLarge,
    Damaged,
    TurnedDown, // the dialog itself does not return the path
};

} // namespace

Q_DECLARE_METATYPE(Outcome)

namespace {

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 200, 0);

// How the chosen path is made, beyond writing the row's bytes to it.
enum class Make {
    File,
    Folder,       // a folder with a picture's name
    NoPermission, // mode 000, and read without root's power to override it
    ReadFails,    // opens, and every read fails (a link to /proc/self/mem)
    LinkToNothing,
    LinkLoop,
    Padded, // the bytes, then zeros up to the length a bitmap's header gives
};

// The peak resident memory of this process from start() on, above what it
// held at start(). The kernel's own peak is reset where it may be; elsewhere
// a thread samples the resident size.
class PeakMeter {
public:
    ~PeakMeter() { stopSampling(); }

    void start() {
        stopSampling();
        base_ = residentBytes();
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        kernelPeak_ = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        if (kernelPeak_ && statusBytes("VmHWM:") > base_ + (16 << 20))
            kernelPeak_ = false; // the reset did not take
        if (!kernelPeak_) {
            sampled_ = base_;
            sampling_ = true;
            sampler_ = std::thread([this] {
                while (sampling_) {
                    sampled_ = std::max<qint64>(sampled_, residentBytes());
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
        }
    }

    qint64 growth() {
        if (kernelPeak_)
            return statusBytes("VmHWM:") - base_;
        stopSampling();
        return std::max<qint64>(sampled_, residentBytes()) - base_;
    }

private:
    static qint64 residentBytes() { return statusBytes("VmRSS:"); }

    static qint64 statusBytes(const char *field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            qFatal("cannot read /proc/self/status");
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
        qFatal("no %s in /proc/self/status", field);
    }

    void stopSampling() {
        sampling_ = false;
        if (sampler_.joinable())
            sampler_.join();
    }

    qint64 base_ = 0;
    bool kernelPeak_ = false;
    std::atomic<bool> sampling_{false};
    std::atomic<qint64> sampled_{0};
    std::thread sampler_;
};

// While it lives, this thread opens files as an ordinary user would: for root
// the file system user changes, which also drops the power to read past a
// file's permissions.
struct WithoutRootsReading {
    WithoutRootsReading() {
        if (geteuid() == 0)
            setfsuid(kNobody);
    }
    ~WithoutRootsReading() {
        if (geteuid() == 0)
            setfsuid(0);
    }
    // Whether this process may change its file system user (a container may
    // forbid it even to root).
    static bool possible() {
        if (geteuid() != 0)
            return true;
        setfsuid(kNobody);
        const bool changed = setfsuid(uid_t(-1)) == kNobody;
        setfsuid(0);
        return changed;
    }
    static constexpr uid_t kNobody = 65534;
};

QImage redBlue(QSize size) {
    return halves(size, kRed, kBlue);
}
QByteArray bmp() {
    return written(redBlue({20, 10}), "bmp");
}
QByteArray gif() {
    return gifFile(redBlue({8, 4}));
}
QByteArray jpeg() {
    return written(redBlue({32, 16}), "jpeg");
}
QByteArray ico() {
    return icoFile({redBlue({16, 16}), redBlue({32, 32})});
}
QByteArray wmf() {
    return halfRedDrawing().placeable(QRect(0, 0, 200, 100), 96, 2);
}

// The offset of a JPEG's frame header (SOF0 or SOF2).
qsizetype jpegFrame(const QByteArray &data) {
    for (qsizetype at = 2; at + 4 < data.size();) {
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xC0 || marker == 0xC2)
            return at;
        at += 2 + qFromBigEndian<quint16>(data.constData() + at + 2);
    }
    qFatal("no frame header");
}

// The JPEG with its frame claiming width × height; its scans stay those of the
// small picture, so the rest of the pixels are missing.
QByteArray jpegClaiming(QByteArray data, quint16 width, quint16 height) {
    const qsizetype frame = jpegFrame(data);
    data = withU16(data, frame + 5, height, true);
    return withU16(data, frame + 7, width, true);
}

QByteArray progressiveJpeg() {
    return progressiveJpegFile(redBlue({32, 16}));
}

// A GIF of `frames` copies of its one picture.
QByteArray gifOfFrames(int frames) {
    const QByteArray one = gif();
    const QByteArray frame = one.mid(25, one.size() - 26);
    QByteArray out = one.left(25);
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out + ';';
}

// An 8-bit run-length bitmap whose header claims width × height and whose few
// runs end the picture at once.
QByteArray rleBitmap(qint32 width, qint32 height) {
    QByteArray out("BM");
    const quint32 pixelsAt = 14 + 40 + 2 * 4;
    put32(out, pixelsAt + 6);
    put32(out, 0);
    put32(out, pixelsAt);
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 1); // run-length encoded, 8 bits
    put32(out, 6);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 2);
    put32(out, 2);
    put32(out, kRed);
    put32(out, kBlue);
    out += QByteArray("\x04\x00\x04\x01\x00\x01", 6); // 4 red, 4 blue, end of picture
    return out;
}

// The header of an uncompressed bitmap; its pixels, all zero, are to follow.
QByteArray bitmapHeader(qint32 width, qint32 height, int bits) {
    const quint32 stride = quint32((qint64(width) * bits + 31) / 32 * 4);
    QByteArray out = QByteArray("BM") + QByteArray(52, '\0');
    out = withU32(out, 2, 54 + stride * quint32(height));
    out = withU32(out, 10, 54);
    out = withU32(out, 14, 40);
    out = withU32(out, 18, quint32(width));
    out = withU32(out, 22, quint32(height));
    out = withU16(out, 26, 1);
    return withU16(out, 28, quint16(bits));
}

// A long name of Arabic letters: `bytes` bytes in UTF-8 with the ending.
QString longArabicName(int bytes, const QString &ending) {
    QString name;
    while (name.toUtf8().size() + ending.toUtf8().size() + 2 <= bytes)
        name += QStringLiteral("ص");
    while (name.toUtf8().size() + ending.toUtf8().size() < bytes)
        name += u'x';
    return name + ending;
}

// Folders of long Arabic names, so that `folder` + the result + the file name
// of `nameBytes` bytes is `pathBytes` bytes long.
QString deepFolders(const QString &folder, int pathBytes, int nameBytes) {
    QString path;
    int left = pathBytes - int(folder.toUtf8().size()) - 1 - nameBytes;
    while (left > 0) {
        const int part = std::min(left - 1, 200);
        if (part < 1) {
            path += u'x';
            left -= 1;
            break;
        }
        path += longArabicName(part, QString()) + u'/';
        left -= part + 1;
    }
    return path;
}

// The picture as Image5 draws it, for comparing what it shows.
QImage drawn(const Picture &picture) {
    return picture.render(QSize(40, 40)).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40 && std::abs(qAlpha(a) - qAlpha(b)) <= 40;
}

QString message(Outcome outcome) {
    switch (outcome) {
    case Outcome::Unreadable:
        return CountingScreen::kPictureUnreadable;
    case Outcome::TooLarge:
        return CountingScreen::kPictureTooLarge;
    case Outcome::Damaged:
        return CountingScreen::kPictureDamaged;
    case Outcome::Shown:
    case Outcome::TurnedDown:
        break;
    }
    return {};
}

QStringList fuzzRegressions() {
    const QDir dir(QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/fuzz-regressions"));
    return dir.entryList(QDir::Files).filter(QRegularExpression("^(?!README)"));
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

Q_DECLARE_METATYPE(Make)

class TestHostilePictures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chosenThroughTheDialog_data();
    void chosenThroughTheDialog();
    void everyKeptFindingIsListedAndRun();
};

void TestHostilePictures::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestHostilePictures::chosenThroughTheDialog_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Make>("make");
    QTest::addColumn<Outcome>("outcome");
    // For a picture shown: where it is red and where blue, as shares of its
    // width and height (none for drawings checked only for being shown).
    QTest::addColumn<QList<QPointF>>("red");
    QTest::addColumn<QList<QPointF>>("blue");
    const QList<QPointF> left{{0.25, 0.5}}, right{{0.75, 0.5}}, none;

    const auto shown = [&](const char *row, const QString &name, const QByteArray &data,
                           const QList<QPointF> &red = {{0.25, 0.5}},
                           const QList<QPointF> &blue = {{0.75, 0.5}}) {
        QTest::newRow(row) << name << data << Make::File << Outcome::Shown << red << blue;
    };
    const auto refused = [&](const char *row, const QString &name, const QByteArray &data,
                             Outcome outcome, Make make = Make::File) {
        QTest::newRow(row) << name << data << make << outcome << none << none;
    };

    // Names of every kind, on pictures that are sound.
    shown("arabic name", QStringLiteral("صورة طفلي.bmp"), bmp());
    shown("arabic name with a right-to-left mark", QStringLiteral("\u200fقطة\u200f.gif"), gif());
    shown("blanks inside", QStringLiteral("my  cat  picture.jpg"), jpeg());
    shown("blank first and before the ending", QStringLiteral(" cat .ico"), ico());
    shown("single quote", QStringLiteral("Sara's cat.bmp"), bmp());
    shown("double quotes, picked in the list", QStringLiteral("the \"best\" cat.gif"), gif());
    shown("double quotes, typed", QStringLiteral("\"quoted\" cat.bmp"), bmp());
    shown("backslash and brackets", QStringLiteral("a\\b [1] (2) {3}.wmf"), wmf(), left, none);
    shown("a name of NAME_MAX bytes", longArabicName(NAME_MAX, QStringLiteral(".bmp")), bmp());
    shown("a path of almost PATH_MAX bytes",
          QStringLiteral("\x01deep\x01") + longArabicName(100, QStringLiteral(".jpg")), jpeg());

    // Contents that are not what the name says.
    shown("gif named .jpg", QStringLiteral("photo.jpg"), gif());
    shown("bitmap named .wmf", QStringLiteral("drawing.wmf"), bmp());
    refused("png named .bmp", QStringLiteral("photo.bmp"), written(redBlue({8, 8}), "png"),
            Outcome::Damaged);
    refused("text named .jpg", QStringLiteral("notes.jpg"), QByteArray("just some words\n"),
            Outcome::Damaged);
    refused("svg named .wmf", QStringLiteral("logo.wmf"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>",
            Outcome::Damaged);
    refused("zeros named .ico", QStringLiteral("zeros.ico"), QByteArray(4096, '\0'),
            Outcome::Damaged);

    // Files cut short.
    const QList<std::tuple<const char *, QString, QByteArray>> formats = {
        {"bmp", QStringLiteral("cut.bmp"), bmp()},   {"gif", QStringLiteral("cut.gif"), gif()},
        {"jpeg", QStringLiteral("cut.jpg"), jpeg()}, {"ico", QStringLiteral("cut.ico"), ico()},
        {"wmf", QStringLiteral("cut.wmf"), wmf()},
    };
    for (const auto &[format, name, data] : formats) {
        refused(qPrintable(QStringLiteral("%1, first half").arg(QLatin1String(format))), name,
                data.left(data.size() / 2), Outcome::Damaged);
        refused(qPrintable(QStringLiteral("%1, first 3 bytes").arg(QLatin1String(format))), name,
                data.left(3), Outcome::Damaged);
    }
    refused("jpeg without its end marker", QStringLiteral("cut.jpg"), jpeg().chopped(2),
            Outcome::Damaged);

    // Files that are no file to read.
    refused("empty", QStringLiteral("empty.jpg"), {}, Outcome::Unreadable);
    refused("no permission", QStringLiteral("locked.bmp"), bmp(), Outcome::Unreadable,
            Make::NoPermission);
    refused("every read fails", QStringLiteral("broken disk.gif"), {}, Outcome::Unreadable,
            Make::ReadFails);
    refused("a folder", QStringLiteral("holiday.jpg"), {}, Outcome::TurnedDown, Make::Folder);
    refused("a link to nothing", QStringLiteral("gone.bmp"), {}, Outcome::TurnedDown,
            Make::LinkToNothing);
    refused("a link to itself", QStringLiteral("loop.bmp"), {}, Outcome::TurnedDown,
            Make::LinkLoop);

    // Headers that claim far more pixels than the file holds.
    refused("bmp of 100000 x 100000", QStringLiteral("huge.bmp"),
            withU32(withU32(bmp(), 18, 100000), 22, 100000), Outcome::TooLarge);
    refused("top-down bmp of 100000 x 100000", QStringLiteral("huge.bmp"),
            withU32(withU32(bmp(), 18, 100000), 22, quint32(-100000)), Outcome::TooLarge);
    refused("run-length bmp of 100000 x 100000", QStringLiteral("huge.bmp"),
            rleBitmap(100000, 100000), Outcome::TooLarge);
    refused("gif screen of 65535 x 65535", QStringLiteral("huge.gif"),
            withU16(withU16(gif(), 6, 65535), 8, 65535), Outcome::TooLarge);
    refused("gif frame of 65535 x 65535", QStringLiteral("huge.gif"),
            withU16(withU16(gif(), 25 + 5, 65535), 25 + 7, 65535), Outcome::TooLarge);
    refused("jpeg of 65535 x 65535", QStringLiteral("huge.jpg"), jpegClaiming(jpeg(), 65535, 65535),
            Outcome::TooLarge);
    refused("progressive jpeg of 65535 x 65535", QStringLiteral("huge.jpg"),
            jpegClaiming(progressiveJpeg(), 65535, 65535), Outcome::TooLarge);
    {
        QByteArray icon = ico();
        const quint32 first = qFromLittleEndian<quint32>(icon.constData() + 6 + 12);
        refused("ico whose image says 100000 x 100000", QStringLiteral("huge.ico"),
                withU32(withU32(icon, first + 4, 100000), first + 8, 200000), Outcome::TooLarge);
    }
    {
        // An icon holding a PNG image that claims 100000 x 100000.
        QByteArray png = written(redBlue({16, 16}), "png");
        qToBigEndian<quint32>(100000, png.data() + 16);
        qToBigEndian<quint32>(100000, png.data() + 20);
        QByteArray icon = QByteArray("\0\0\1\0\1\0", 6) + QByteArray("\0\0\0\0\1\0\x20\0", 8);
        icon += withU32(QByteArray(4, '\0'), 0, quint32(png.size()));
        icon += withU32(QByteArray(4, '\0'), 0, 22);
        refused("ico of a png of 100000 x 100000", QStringLiteral("huge.ico"), icon + png,
                Outcome::TooLarge);
    }
    refused(
        "png of 100000 x 100000 named .bmp", QStringLiteral("huge.bmp"),
        [] {
            QByteArray png = written(redBlue({16, 16}), "png");
            qToBigEndian<quint32>(100000, png.data() + 16);
            qToBigEndian<quint32>(100000, png.data() + 20);
            return png;
        }(),
        Outcome::Damaged);
    refused("wmf bitmap of 100000 x 100000", QStringLiteral("huge.wmf"), wmfOfHugeBitmap(),
            Outcome::TooLarge);
    // A metafile's frame is only a number of units: a huge one is drawn smaller.
    shown("placeable wmf of 64000 x 32000 units", QStringLiteral("huge.wmf"),
          halfRedDrawing().placeable(QRect(-32000, -16000, 64000, 32000), 96, 2), none, none);

    // Pictures just inside the limit that a few bytes describe: each decodes
    // to almost the limit, and must not take a multiple of it on the way.
    shown("jpeg of 8000 x 4000 from 32 x 16 pixels' data", QStringLiteral("big.jpg"),
          jpegClaiming(jpeg(), 8000, 4000), none, none);
    // A progressive file keeps every coefficient until its last scan, and a
    // photo to be turned is a second picture: both count.
    refused("progressive jpeg of 8000 x 4000", QStringLiteral("big.jpg"),
            jpegClaiming(progressiveJpeg(), 8000, 4000), Outcome::TooLarge);
    shown("progressive jpeg of 4000 x 3000", QStringLiteral("big.jpg"),
          jpegClaiming(progressiveJpeg(), 4000, 3000), none, none);
    refused("jpeg of 8000 x 4000 turned a quarter", QStringLiteral("big.jpg"),
            withExifOrientation(jpegClaiming(jpeg(), 8000, 4000), 6), Outcome::TooLarge);
    shown("jpeg of 5000 x 3000 turned a quarter", QStringLiteral("big.jpg"),
          withExifOrientation(jpegClaiming(jpeg(), 5000, 3000), 6), none, none);
    // A bitmap's file is as large as its picture, and stays in memory while
    // the picture is decoded.
    refused("whole 32-bit bmp of 5500 x 5500", QStringLiteral("scan.bmp"),
            bitmapHeader(5500, 5500, 32), Outcome::TooLarge, Make::Padded);
    refused("bitmap file of 256 MB", QStringLiteral("poster.bmp"), bitmapHeader(8000, 8000, 32),
            Outcome::TooLarge, Make::Padded);
    QTest::newRow("whole 24-bit bmp of 3000 x 3000")
        << QStringLiteral("scan.bmp") << bitmapHeader(3000, 3000, 24) << Make::Padded
        << Outcome::Shown << none << none;
    refused("progressive jpeg of 4000 x 3000 in 20000 scans", QStringLiteral("slow.jpg"),
            withLastScanRepeated(jpegClaiming(progressiveJpeg(), 4000, 3000), 20000),
            Outcome::TooLarge);
    shown("run-length bmp of 8000 x 4000", QStringLiteral("big.bmp"), rleBitmap(8000, 4000), none,
          none);
    // Headers that lie about where the pixels are: libjpeg decodes by the
    // first frame header and takes its memory before it meets the second, and
    // Qt reads a bitmap whose offset points back into its headers as black.
    refused("progressive jpeg claiming 8000 x 4000 before its own frame", QStringLiteral("two.jpg"),
            withFrameClaimedFirst(progressiveJpeg(), 8000, 4000), Outcome::Damaged);
    // A 32 MB metafile of eight pattern brushes of 8192 x 4096 pixels, which
    // once took 1 GB, decoded whole while the file kept them.
    shown("wmf of eight pattern brushes of 8192 x 4096", QStringLiteral("patterns.wmf"),
          wmfOfLargePatterns(8), none, none);
    // Metafiles whose drawing the reader once priced too low, so that they
    // kept the screen busy for seconds, and the text was drawn to the end.
    refused("wmf of 370 ellipses of a pattern and a dashed pen", QStringLiteral("ellipses.wmf"),
            wmfOfTexturedEllipses(370), Outcome::TooLarge);
    refused("wmf of 4000 ellipses of a pattern and a dashed pen", QStringLiteral("ellipses.wmf"),
            wmfOfTexturedEllipses(4000), Outcome::TooLarge);
    refused("wmf of 4 M Arabic letters", QStringLiteral("text.wmf"), wmfOfArabicText(4000000),
            Outcome::TooLarge);
    // Metafile bitmaps of the kinds the reader once drew as nothing at all.
    shown("wmf of a run-length bitmap", QStringLiteral("runs.wmf"),
          WmfBuilder()
              .setWindowExt(200, 100)
              .stretchDib(QRect(0, 0, 200, 100), {20, 10}, runLengthDib(redBlue({20, 10}), 8))
              .plain(0));
    refused(
        "wmf of a bitmap of palette indices", QStringLiteral("indexed.wmf"),
        WmfBuilder()
            .setWindowExt(200, 100)
            .stretchDib(QRect(0, 0, 200, 100), {20, 10}, WmfBuilder::dib(redBlue({20, 10}), {8}), 1)
            .plain(0),
        Outcome::Damaged);
    refused("truncated bmp of 4000 x 4000 whose pixels start inside its headers",
            QStringLiteral("black.bmp"),
            withU32(bitmapHeader(4000, 4000, 32), 10, 14) + QByteArray(4 * 4000, '\0'),
            Outcome::Damaged);
    shown("gif screen of 5000 x 5000 around a small picture", QStringLiteral("big.gif"),
          withU16(withU16(gif(), 6, 5000), 8, 5000), none, none);
    shown("gif of 20000 pictures", QStringLiteral("frames.gif"), gifOfFrames(20000));

    // The metafiles the fuzzer starts from, and every input it found that
    // once broke the loader.
    for (const auto &[fileName, data] : sampleMetafiles())
        shown(qPrintable(QStringLiteral("fuzzer seed %1").arg(fileName)), fileName, data, none,
              none);
    // What the loader makes of these is the loader test's concern; here the
    // screen must say so, or show it.
    const auto asLoaded = [&](const QString &row, const QString &name, const QString &path) {
        const pictureloader::Result result = pictureloader::loadPicture(path);
        QTest::newRow(qPrintable(row))
            << name << readFile(path) << Make::File
            << (result.ok()                                            ? Outcome::Shown
                : result.refusal == pictureloader::Refusal::TooLarge   ? Outcome::TooLarge
                : result.refusal == pictureloader::Refusal::Unreadable ? Outcome::Unreadable
                                                                       : Outcome::Damaged)
            << none << none;
    };
    for (const QString &file : fuzzRegressions())
        asLoaded(QStringLiteral("fuzzer finding %1").arg(file), file,
                 QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/fuzz-regressions/") + file);
    // For a longer run: every file of a fuzzer's corpus, such as the one
    // scripts/fuzz-wmf keeps in build-fuzz/corpus-wmf, under a picture's ending.
    if (const QString corpus = qEnvironmentVariable("KELVARO_PICTURE_CORPUS"); !corpus.isEmpty()) {
        const QDir dir(corpus);
        for (const QString &file : dir.entryList(QDir::Files))
            asLoaded(QStringLiteral("corpus %1").arg(file), file + QStringLiteral(".wmf"),
                     dir.filePath(file));
    }
}

void TestHostilePictures::chosenThroughTheDialog() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(Make, make);
    QFETCH(Outcome, outcome);
    QFETCH(QList<QPointF>, red);
    QFETCH(QList<QPointF>, blue);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Searchable by anyone, for the row that reads as an ordinary user.
    QVERIFY(QFile::setPermissions(
        folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    if (name.startsWith(QStringLiteral("\x01deep\x01"))) {
        // Folders that bring the whole path to PATH_MAX - 1 bytes.
        name = name.mid(6);
        const QString folders = deepFolders(folder.path(), PATH_MAX - 1, int(name.toUtf8().size()));
        QVERIFY(QDir(folder.path()).mkpath(folders));
        name = folders + name;
        QCOMPARE(folder.filePath(name).toUtf8().size(), PATH_MAX - 1);
    }
    const QString path = folder.filePath(name);
    switch (make) {
    case Make::NoPermission:
        if (!WithoutRootsReading::possible())
            QSKIP("root here may not read as another user; a failing read is tried instead");
        [[fallthrough]];
    case Make::File: {
        QString error;
        QVERIFY2(writeFile(path, data, &error), qPrintable(error));
        if (make == Make::NoPermission)
            QVERIFY(QFile::setPermissions(path, {}));
        break;
    }
    case Make::Padded: {
        QString error;
        QVERIFY2(writeFile(path, data, &error), qPrintable(error));
        QVERIFY(QFile::resize(path, qFromLittleEndian<quint32>(data.constData() + 2)));
        break;
    }
    case Make::Folder:
        QVERIFY(QDir(folder.path()).mkpath(name));
        break;
    case Make::ReadFails:
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        break;
    case Make::LinkToNothing:
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("nothing.bmp")), path));
        break;
    case Make::LinkLoop:
        QVERIFY(QFile::link(path, path));
        break;
    }

    // The picture the child had chosen before: green, blue at its right.
    CountingScreen form(nullptr);
    ModalAnswers answers;
    const QString earlier = folder.filePath(QStringLiteral("earlier.bmp"));
    QVERIFY(halves({16, 12}, kGreen, kBlue).save(earlier, "BMP"));
    answers.dialog = choose(earlier);
    form.pickPicture();
    QVERIFY(answers.boxes.isEmpty());
    auto *image5 = form.findChild<ImageBox *>(QStringLiteral("Image5"));
    QVERIFY(image5);
    const Picture before = image5->picture();
    const QImage beforeDrawn = drawn(before);
    QVERIFY(near(beforeDrawn.pixel(10, 20), kGreen));

    // The hostile file, typed into the dialog; a dialog that will not take it
    // is given up on after a while, as a child would.
    QElapsedTimer dialogShown;
    bool gaveUp = false;
    // Read as an ordinary user from the moment the dialog hands the path over.
    std::optional<WithoutRootsReading> asAnyone;
    QElapsedTimer loading;
    const auto answer = QByteArray(QTest::currentDataTag()).endsWith("in the list")
                            ? pickFromList(path)
                            : choose(path);
    answers.dialog = [&](QFileDialog *dialog) {
        if (!dialogShown.isValid()) {
            dialogShown.start();
            connect(dialog, &QFileDialog::fileSelected, dialog, [&] {
                loading.start();
                if (make == Make::NoPermission)
                    asAnyone.emplace();
            });
        }
        // A file it should take is given much longer, for a busy machine.
        if (dialogShown.elapsed() > (outcome == Outcome::TurnedDown ? 1500 : 20000)) {
            gaveUp = true;
            dialog->reject();
            return;
        }
        answer(dialog);
    };
    PeakMeter meter;
    meter.start();
    form.pickPicture();
    asAnyone.reset();
    // Loading includes the first drawing of the picture in its box.
    image5->grab();
    const qint64 growth = meter.growth();
    const qint64 loadingMs = loading.isValid() ? loading.elapsed() : 0;
    qInfo("memory while loading: %.1f MB, %lld ms", double(growth) / (1 << 20), loadingMs);
    // However the file was made, the screen answers within a few seconds
    // (bounded generously for a busy machine and the sanitizer build).
    QVERIFY2(loadingMs < 15000, qPrintable(QStringLiteral("%1 ms").arg(loadingMs)));
    // The decoded picture, its reading and the dialog's own needs.
    QVERIFY2(growth < pictureloader::kMaxDecodedBytes + (48 << 20),
             qPrintable(QStringLiteral("%1 MB").arg(growth >> 20)));

    const QStringList screenMessages = {
        CountingScreen::kNotAPictureName, CountingScreen::kPictureUnreadable,
        CountingScreen::kPictureTooLarge, CountingScreen::kPictureDamaged};
    switch (outcome) {
    case Outcome::Shown: {
        QVERIFY2(!gaveUp, "the dialog did not take the file");
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.value(0).text));
        QCOMPARE(form.dialog().FileName, path);
        QVERIFY(image5->hasPicture());
        QVERIFY(!(image5->picture() == before));
        const QImage shown = drawn(image5->picture());
        QVERIFY(shown != beforeDrawn);
        for (const auto &[points, colour] : {std::pair{red, kRed}, std::pair{blue, kBlue}})
            for (const QPointF p : points) {
                const QRgb seen =
                    shown.pixel(int(p.x() * shown.width()), int(p.y() * shown.height()));
                QVERIFY2(near(seen, colour), qPrintable(QString::number(seen, 16)));
            }
        break;
    }
    case Outcome::TurnedDown:
        // The dialog never handed the path over; the earlier file is read
        // again, as after any cancel, and shows the same picture.
        QVERIFY(gaveUp);
        QCOMPARE(form.dialog().FileName, earlier);
        for (const SeenMessageBox &box : answers.boxes)
            QVERIFY2(!screenMessages.contains(box.text), qPrintable(box.text));
        QCOMPARE(drawn(image5->picture()), beforeDrawn);
        break;
    case Outcome::Unreadable:
    case Outcome::TooLarge:
    case Outcome::Damaged:
        QVERIFY2(!gaveUp, "the dialog did not take the file");
        QCOMPARE(form.dialog().FileName, path);
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes.at(0).text, message(outcome));
        QCOMPARE(answers.boxes.at(0).icon, QMessageBox::Warning);
        QCOMPARE(answers.boxes.at(0).title, kProgramTitle);
        // The very picture it had, drawn as before.
        QVERIFY(image5->picture() == before);
        QCOMPARE(drawn(image5->picture()), beforeDrawn);
        break;
    }
    // The grid takes whatever Image5 now holds.
    form.findChild<QRadioButton *>(QStringLiteral("Option7"))->setChecked(true);
    form.showChosenPicture();
    QVERIFY(form.findChild<ImageBox *>(QStringLiteral("Image1(49)"))->picture() ==
            image5->picture());

    if (make == Make::NoPermission)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestHostilePictures::everyKeptFindingIsListedAndRun() {
    // Each input kept from the fuzzers is named in the folder's README, so
    // that what it exercised is written down, and the README names no input
    // that is missing; the table above runs every file of the folder.
    const QString readme = QString::fromUtf8(
        readFile(QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/fuzz-regressions/README.md")));
    const QStringList files = fuzzRegressions();
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QVERIFY2(readme.contains(u'`' + file + u'`'), qPrintable(file));
    const QRegularExpression listed(QStringLiteral("^- `([^`]+)`"),
                                    QRegularExpression::MultilineOption);
    for (auto match = listed.globalMatch(readme); match.hasNext();) {
        const QString file = match.next().captured(1);
        QVERIFY2(files.contains(file), qPrintable(file));
    }
}

QTEST_MAIN(TestHostilePictures)
#include "test_hostilepictures.moc"
