/*
 * Checks picture loading from outside: bytes go in, and a refusal code, an image size or a few
 * sampled pixels must come out. Small fixtures with a red left half, and mostly a blue right half,
 * are built in memory, then cut short, patched at known header offsets or given untrue sizes. Some
 * go through a file and loadPicture, others straight to decodePicture or to wmf::render, which
 * also takes limits. Most tests come in pairs, a _data slot that fills a table and a slot that
 * runs once for each row. The tests share no state, so each can run alone.
 */
#include "fixturebytes.h"
#include "picturefiles.h"
#include "pictureloader.h"
#include "wmf/wmfreader.h"
#include "wmfbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

using pictureloader::Refusal;

// The data tables carry Refusal as a column, and addColumn and QFETCH find column types through
// Qt's meta-type system.
Q_DECLARE_METATYPE(Refusal)

namespace {

// QCOMPARE compares these names as strings, so a failed test prints "Damaged" against "TooLarge"
// instead of two numbers. The switch has no default, which lets a compiler that checks switches
// point out a new Refusal value left out here.
const char *name(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return "None";
    case Refusal::Unreadable:
        return "Unreadable";
    case Refusal::UnknownFormat:
        return "UnknownFormat";
    case Refusal::TooLarge:
        return "TooLarge";
    case Refusal::Damaged:
        return "Damaged";
    }
    // Reached just for a value outside the enumeration; it matches none of the expected names, so
    // the comparison fails visibly.
    return "?";
}

// Tests patch this file at fixed offsets and count on its layout: 54 bytes of headers, then ten
// rows of 20 × 3 = 60 bytes, which need no padding to a multiple of four.
QByteArray bmpFile() {
    return written(halves({20, 10}, qRgb(255, 0, 0), qRgb(0, 0, 255)), "bmp");
}
// The colours meet at x = 16, a multiple of the JPEG block size, so compression blurs them little.
// The samples at a quarter and three quarters of the width fall at x = 8 and x = 24, well away
// from the edge.
QByteArray jpegFile() {
    return written(halves({32, 16}, qRgb(255, 0, 0), qRgb(0, 0, 255)), "jpeg");
}
// The test that patches the first image descriptor counts on a 12-byte colour table after the 13
// bytes of signature and screen descriptor; a fixture with more colours would move it.
QByteArray gif() {
    return gifFile(halves({8, 4}, qRgb(255, 0, 0), qRgb(0, 0, 255)));
}
// The largest image stands in the middle and is the only one in red and blue. A loader that took
// the first or the last entry would return plain green and fail the size check as well.
QByteArray ico() {
    return icoFile({halves({16, 16}, qRgb(0, 255, 0), qRgb(0, 255, 0)),
                    halves({48, 48}, qRgb(255, 0, 0), qRgb(0, 0, 255)),
                    halves({32, 32}, qRgb(0, 255, 0), qRgb(0, 255, 0))});
}
// The argument is the number of slots in the object table, which the drawing's own objects fill:
// one more object is too many, as a row of refusesMetafilesThatLie shows.
QByteArray wmfPlain() {
    return halfRedDrawing().plain(2);
}
// The same records behind a placeable header, which gives the box, 200 × 100 units, and the number
// of units in an inch, 48.
QByteArray wmfPlaceable() {
    return halfRedDrawing().placeable(QRect(0, 0, 200, 100), 48, 2);
}

// Each channel is compared on its own, alpha too, so opaque black is not near a clear pixel
// although their colours are equal: the alphas differ by 255. The wide default leaves room for
// JPEG loss; tests of exact formats pass a smaller tolerance.
bool near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The pixel at this share of the picture's width and height, unpremultiplied.
QRgb at(const QImage &image, double fx, double fy) {
    // The share is cut to a whole pixel and held inside the picture: 0.75 of 200 columns is column
    // 150, and a share of 1.0 gives 199 instead of 200. The whole image is converted on each call,
    // so the loops over all pixels convert once for themselves.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return argb.pixel(std::min(int(fx * argb.width()), argb.width() - 1),
                      std::min(int(fy * argb.height()), argb.height() - 1));
}

// Alpha 0 as well as no colour, which is what a metafile's picture holds where no record painted.
constexpr QRgb kClear = 0;

// Starts from bytes in memory, so the tests that use it meet no file names, links or permissions;
// those are left to the tests that call loadPicture.
pictureloader::Result decode(const QByteArray &data) {
    return pictureloader::decodePicture(data);
}

} // namespace

// QtTest finds the tests through the private slots and pairs them by name: before running x it
// calls x_data, if there is one, and then runs x once for each row. A renamed test must therefore
// be renamed in both places, or it runs without its data.
class TestPictureLoader : public QObject {
    Q_OBJECT
private slots:
    void readsEachFormat_data();
    void readsEachFormat();
    void refusesTruncatedFiles_data();
    void refusesTruncatedFiles();
    void refusesByContentNotName_data();
    void refusesByContentNotName();
    void refusesUnreadablePaths_data();
    void refusesUnreadablePaths();
    void refusesLyingSizesBeforeDecoding_data();
    void refusesLyingSizesBeforeDecoding();
    void refusesASecondJpegFrame_data();
    void refusesASecondJpegFrame();
    void refusesMetafilesThatLie_data();
    void refusesMetafilesThatLie();
    void forgivesWhatIsSound_data();
    void forgivesWhatIsSound();
    void drawsRecords_data();
    void drawsRecords();
    void decodesBitmapKinds_data();
    void decodesBitmapKinds();
    void sizesMetafiles_data();
    void sizesMetafiles();
    void boundsTheDrawing();
    void pricesSlowDrawing_data();
    void pricesSlowDrawing();
    void boundsTheTimeSpent();
    void keepsPatternsAtThePicturesSize();
    void boundsTheBitmapsKept_data();
    void boundsTheBitmapsKept();
    void decodesEachTextOnItsOwn_data();
    void decodesEachTextOnItsOwn();
    void drawsTheSamples();
    void survivesFuzzerFindings();
};

// Each row gives the colour expected in the middle of the left and of the right half, so a picture
// that is mirrored, blank or taken from the wrong image fails, not just one of the wrong size.
void TestPictureLoader::readsEachFormat_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    QTest::addRow("bmp") << "photo.bmp" << bmpFile() << QSize(20, 10) << red << blue;
    QTest::addRow("ico, its largest image") << "icon.ico" << ico() << QSize(48, 48) << red << blue;
    QTest::addRow("gif") << "anim.gif" << gif() << QSize(8, 4) << red << blue;
    // The name is in capitals, as cameras write it, so the extension's case must not matter.
    QTest::addRow("jpeg") << "IMG_0001.JPG" << jpegFile() << QSize(32, 16) << red << blue;
    // A plain metafile has no box or resolution, so one unit of its window becomes one pixel: 200
    // × 100. Its right half is never painted and must stay clear, not turn white.
    QTest::addRow("plain wmf, sized by its window")
        << "clip.wmf" << wmfPlain() << QSize(200, 100) << red << kClear;
    // 200 × 100 units at 48 a inch is 400 × 200 pixels at 96 dots an inch.
    QTest::addRow("placeable wmf, sized by its box")
        << "clip.wmf" << wmfPlaceable() << QSize(400, 200) << red << kClear;
}

void TestPictureLoader::readsEachFormat() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    // Made anew for each row and removed with its contents when the row ends, so no row can see
    // the file of another.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QString error;
    QVERIFY2(writeFile(path, data, &error), qPrintable(error));
    const pictureloader::Result result = pictureloader::loadPicture(path);
    QCOMPARE(name(result.refusal), "None");
    QCOMPARE(result.image.size(), size);
    // On a failure the colour is printed in hexadecimal as alpha, red, green, blue: ffff0000 is
    // opaque red.
    QVERIFY2(near(at(result.image, 0.25, 0.5), left),
             qPrintable(QString::number(at(result.image, 0.25, 0.5), 16)));
    QVERIFY2(near(at(result.image, 0.75, 0.5), right),
             qPrintable(QString::number(at(result.image, 0.75, 0.5), 16)));
}

// The cuts go from nearly nothing to a single byte. The expected answer is Damaged and not
// UnknownFormat even at ten bytes, since the start of the file is still enough to tell its format.
void TestPictureLoader::refusesTruncatedFiles_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Refusal>("refusal");
    // The names are plain C strings because addRow puts them into its printf-style format, and
    // qstrcmp below picks out the GIF by its name.
    const QList<std::pair<const char *, QByteArray>> files = {
        {"bmp", bmpFile()},
        {"ico", ico()},
        {"gif", gif()},
        {"jpeg", jpegFile()},
        {"plain wmf", wmfPlain()},
        {"placeable wmf", wmfPlaceable()},
    };
    for (const auto &[format, data] : files) {
        QTest::addRow("%s, first 10 bytes", format) << data.left(10) << Refusal::Damaged;
        // Half a file has its headers and some of its pixels, the case where a decoder might
        // return a picture with the rest left blank. That must be refused, not shown.
        QTest::addRow("%s, first half", format) << data.left(data.size() / 2) << Refusal::Damaged;
        // A GIF's last byte is its trailer: without it the picture is still whole.
        if (qstrcmp(format, "gif") != 0)
            QTest::addRow("%s, last byte missing", format) << data.chopped(1) << Refusal::Damaged;
    }
    // One byte less is forgiven and two are not: the second cut also takes the byte that closes
    // the image data, and without it nothing shows that the data was complete.
    QTest::addRow("gif, trailer missing, picture whole") << gif().chopped(1) << Refusal::None;
    QTest::addRow("gif, last data block missing") << gif().chopped(2) << Refusal::Damaged;
    // Removes the two bytes of the end marker and leaves the compressed data whole, so the marker
    // itself must be looked for.
    QTest::addRow("jpeg, end marker missing") << jpegFile().chopped(2) << Refusal::Damaged;
    // The end record is three words, six bytes. The header still counts them, unlike the row in
    // forgivesWhatIsSound whose header agrees with its records.
    QTest::addRow("wmf, end record missing") << wmfPlain().chopped(6) << Refusal::Damaged;
    // Its pixel offset points back into its own headers, which must not keep
    // the missing rows from being seen.
    for (const quint32 offset : {14, 14 + 39}) {
        // The pixel offset is stored at byte 10. Both values point into the 40-byte info header,
        // at its first byte (14) and its last (53), the two ends of the range that must be
        // refused.
        QByteArray pointsBack = bmpFile();
        qToLittleEndian<quint32>(offset, pointsBack.data() + 10);
        // 54 + 20 × 3 = 114 bytes keep the headers and one row of ten. Measured from offset 14
        // there would seem to be 100 bytes of pixels, of which 40 are really header.
        QTest::addRow("bmp, pixel offset %u inside its headers, one row given", offset)
            << pointsBack.left(54 + 20 * 3) << Refusal::Damaged;
        // Here no byte is missing, so the refusal can come from nothing but the offset.
        QTest::addRow("bmp, pixel offset %u inside its headers, whole", offset)
            << pointsBack << Refusal::Damaged;
    }
}

void TestPictureLoader::refusesTruncatedFiles() {
    QFETCH(QByteArray, data);
    QFETCH(Refusal, refusal);
    const pictureloader::Result result = decode(data);
    QCOMPARE(name(result.refusal), name(refusal));
    // Refusal and image must agree: a refused file gives no image, not even the part decoded so
    // far, and an accepted one always gives an image.
    QCOMPARE(result.image.isNull(), refusal != Refusal::None);
}

// The first bytes decide and the name counts for nothing. Formats outside the supported set are
// refused under a supported name, and supported ones are read under a wrong name.
void TestPictureLoader::refusesByContentNotName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Refusal>("refusal");
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
    // Qt can read PNG and XPM by itself, so these rows would load if the bytes were handed to
    // whichever Qt reader recognises them. UnknownFormat shows that the format is chosen before
    // that.
    const QByteArray png = written(halves({4, 4}, qRgb(1, 2, 3), qRgb(4, 5, 6)), "png");
    QTest::addRow("svg named .bmp") << "a.bmp" << svg << Refusal::UnknownFormat;
    QTest::addRow("svg named .wmf") << "a.wmf" << svg << Refusal::UnknownFormat;
    QTest::addRow("png named .bmp") << "a.bmp" << png << Refusal::UnknownFormat;
    QTest::addRow("png named .gif") << "a.gif" << png << Refusal::UnknownFormat;
    QTest::addRow("xpm named .jpg")
        << "a.jpg" << written(halves({4, 4}, qRgb(1, 2, 3), qRgb(4, 5, 6)), "xpm")
        << Refusal::UnknownFormat;
    QTest::addRow("text named .ico")
        << "a.ico" << QByteArray("hello, world\n") << Refusal::UnknownFormat;
    // A cursor has the layout of an icon and differs in its type field, 2 instead of 1. The length
    // 6 is given because the literal holds zero bytes, where a QByteArray made from a plain C
    // string would end.
    QTest::addRow("cursor named .ico")
        << "a.ico" << QByteArray("\0\0\2\0\1\0", 6) + QByteArray(40, '\0')
        << Refusal::UnknownFormat;
    QTest::addRow("gif named .bmp, read as gif") << "a.bmp" << gif() << Refusal::None;
    QTest::addRow("wmf named .jpg, read as wmf") << "a.jpg" << wmfPlain() << Refusal::None;
}

void TestPictureLoader::refusesByContentNotName() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, data);
    QFETCH(Refusal, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QString error;
    QVERIFY2(writeFile(path, data, &error), qPrintable(error));
    QCOMPARE(name(pictureloader::loadPicture(path).refusal), name(refusal));
}

// The rows carry just a word for the situation; the test builds it on disk, since a folder, a link
// or a permission cannot be put in a column of bytes.
void TestPictureLoader::refusesUnreadablePaths_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("no such file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to nothing") << "dangling";
    QTest::newRow("no permission") << "forbidden";
}

void TestPictureLoader::refusesUnreadablePaths() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    // Every case uses this one path, with a supported extension, so the name cannot be the reason
    // for the refusal. For "missing" no branch below matches and the path stays unused.
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    if (what == "empty") {
        QFile file(path);
        // Opening for writing creates the file, and nothing is written before it closes at the end
        // of the block.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (what == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picture.bmp")));
    } else if (what == "dangling") {
        // The target gone.bmp is never created, so the link exists but opening it fails.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.bmp")), path));
    } else if (what == "forbidden") {
        // File permissions do not bind root, so the file would open and the test would fail for no
        // fault of the loader.
        if (geteuid() == 0)
            QSKIP("root reads every file whatever its permissions");
        QString error;
        QVERIFY2(writeFile(path, bmpFile(), &error), qPrintable(error));
        // The file holds a good picture and its owner may write but not read it. It can still be
        // deleted with the temporary folder, since that depends on the folder's permissions.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    const pictureloader::Result result = pictureloader::loadPicture(path);
    QCOMPARE(name(result.refusal), "Unreadable");
    QVERIFY(result.image.isNull());
}

// A few bytes can claim a picture of many gigabytes, so the size has to be judged from the headers
// before memory is taken. Rows that expect None stand beside the refused ones and keep the limit
// from being drawn too tight.
void TestPictureLoader::refusesLyingSizesBeforeDecoding_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Refusal>("refusal");

    QByteArray bmp = bmpFile();
    // Bytes 18 and 22 of a BMP hold the width and height as signed 32-bit numbers. At four bytes a
    // pixel, 100000 × 100000 would take 40 GB, while the file stays under a kilobyte.
    qToLittleEndian<qint32>(100000, bmp.data() + 18);
    qToLittleEndian<qint32>(100000, bmp.data() + 22);
    QTest::addRow("bmp of 100000 x 100000") << bmp << Refusal::TooLarge;
    QByteArray topDown = bmpFile();
    qToLittleEndian<qint32>(100000, topDown.data() + 18);
    // A negative height means that the top row comes first. The size must be taken from its
    // absolute value, or −100000 would pass any test for "too large".
    qToLittleEndian<qint32>(-100000, topDown.data() + 22);
    QTest::addRow("top-down bmp of 100000 x 100000") << topDown << Refusal::TooLarge;

    QByteArray screen = gif();
    // Bytes 6 and 8, just after the signature, hold the size of the GIF's screen as 16-bit
    // numbers, so 65535 is the most they can claim.
    qToLittleEndian<quint16>(65535, screen.data() + 6);
    qToLittleEndian<quint16>(65535, screen.data() + 8);
    QTest::addRow("gif screen of 65535 x 65535") << screen << Refusal::TooLarge;
    // The screen is small; the first image's descriptor claims the space.
    QByteArray frame = gif();
    // Signature and screen descriptor take 13 bytes and a colour table of four entries 4 × 3 = 12,
    // which puts the image descriptor at byte 25.
    const qsizetype descriptor = 13 + 12;
    // 0x2C marks an image descriptor. If the writer ever gives another table size, this stops the
    // test here instead of letting it patch the wrong bytes.
    QCOMPARE(frame[descriptor], char(0x2C));
    // The descriptor is its marker, then left and top, then width at byte 5 and height at byte 7.
    qToLittleEndian<quint16>(65535, frame.data() + descriptor + 5);
    qToLittleEndian<quint16>(65535, frame.data() + descriptor + 7);
    QTest::addRow("gif frame of 65535 x 65535 on a small screen") << frame << Refusal::TooLarge;

    QByteArray jpeg = jpegFile();
    // The frame header of a baseline JPEG. After the two marker bytes come a two-byte length and
    // one byte of precision, so the height is at 5 and the width at 7, high byte first.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    qToBigEndian<quint16>(65535, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(65535, jpeg.data() + sof + 7);
    QTest::addRow("jpeg of 65535 x 65535") << jpeg << Refusal::TooLarge;
    // A picture of 8000 x 4000 takes just under the limit; a progressive file
    // of that size also keeps every coefficient until its last scan, and a
    // photo to be turned becomes a second picture.
    const auto claiming = [](QByteArray data, quint16 width, quint16 height) {
        qsizetype frame = data.indexOf("\xFF\xC0");
        // A progressive file has the marker FF C2 where a baseline one has FF C0, and one of the
        // two must be present: the result is used as an offset without a check.
        if (frame < 0)
            frame = data.indexOf("\xFF\xC2");
        qToBigEndian<quint16>(height, data.data() + frame + 5);
        qToBigEndian<quint16>(width, data.data() + frame + 7);
        return data;
    };
    const QImage small = halves({32, 16}, qRgb(255, 0, 0), qRgb(0, 0, 255));
    // 8000 × 4000 at four bytes a pixel is 128 million bytes. This row is the measure for those
    // below: they claim the same size and are refused for what decoding costs beyond the picture.
    QTest::addRow("jpeg of 8000 x 4000, 32 x 16 pixels' data")
        << claiming(jpegFile(), 8000, 4000) << Refusal::None;
    QTest::addRow("progressive jpeg of 8000 x 4000")
        << claiming(progressiveJpegFile(small), 8000, 4000) << Refusal::TooLarge;
    // A quarter of the pixels of the row above, which leaves room for the coefficients beside the
    // picture.
    QTest::addRow("progressive jpeg of 4000 x 2000")
        << claiming(progressiveJpegFile(small), 4000, 2000) << Refusal::None;
    // Each scan costs a pass over the whole picture, however few its bytes.
    QTest::addRow("progressive jpeg of 4000 x 2000 in 2000 scans")
        << withLastScanRepeated(claiming(progressiveJpegFile(small), 4000, 2000), 1990)
        << Refusal::TooLarge;
    QTest::addRow("progressive jpeg of 4000 x 2000 in 100 scans")
        << withLastScanRepeated(claiming(progressiveJpegFile(small), 4000, 2000), 90)
        << Refusal::None;
    // Orientation 6 asks for a quarter turn, which needs a second picture of the same size beside
    // the first.
    QTest::addRow("jpeg of 8000 x 4000 to be turned")
        << withExifOrientation(claiming(jpegFile(), 8000, 4000), 6) << Refusal::TooLarge;
    // Exif states its own byte order. If the big-endian form were missed, the turn would go
    // unnoticed and the file would be accepted.
    QTest::addRow("jpeg of 8000 x 4000 to be turned, big-endian Exif")
        << withExifOrientation(claiming(jpegFile(), 8000, 4000), 6, true) << Refusal::TooLarge;
    // Orientation 1 needs no turn, so the mere presence of Exif data must not lead to a refusal.
    QTest::addRow("jpeg of 8000 x 4000 upright by its Exif")
        << withExifOrientation(claiming(jpegFile(), 8000, 4000), 1) << Refusal::None;

    // The directory's one-byte sizes say 16 × 16; the image itself is huge.
    QByteArray icon = ico();
    // The directory is a header of 6 bytes followed by entries of 16, and the last four bytes of
    // an entry, at 12, say where its image starts.
    const quint32 first = qFromLittleEndian<quint32>(icon.constData() + 6 + 12);
    qToLittleEndian<qint32>(100000, icon.data() + first + 4);
    // An icon's image states twice its height, for the colours and the mask below them, so 200000
    // here means a picture 100000 high.
    qToLittleEndian<qint32>(200000, icon.data() + first + 8);
    QTest::addRow("ico whose image says 100000 x 100000") << icon << Refusal::TooLarge;
    QByteArray listed = ico();
    // Byte 22 is the first byte of the second entry, its width. The image itself still says 48,
    // and a file that contradicts itself counts as damaged, not as too large.
    listed[6 + 16] = char(200); // the 48-pixel image listed as 200 wide
    QTest::addRow("ico whose directory and image disagree") << listed << Refusal::Damaged;

    QTest::addRow("wmf bitmap of 100000 x 100000") << wmfOfHugeBitmap() << Refusal::TooLarge;
    // Sides of 31 bits, whose product times the bytes a pixel would overflow.
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // Both kinds are tried because runs have no fixed length for a row, so the data present cannot
    // refute the claimed size the way it can for plain rows.
    for (const auto &[kind, bitmap] : {std::pair{"uncompressed", WmfBuilder::dib(red, {8})},
                                       std::pair{"run-length", runLengthDib(red, 8)}}) {
        QByteArray widest = bitmap;
        // A bitmap inside a metafile has no file header, so width and height stand at bytes 4 and
        // 8 instead of 18 and 22. Their product alone is close to 2^62, and times four it no
        // longer fits in a signed 64-bit number.
        qToLittleEndian<qint32>(0x7FFFFFFF, widest.data() + 4);
        qToLittleEndian<qint32>(0x7FFFFFFF, widest.data() + 8);
        QTest::addRow("wmf %s bitmap of 2^31 - 1 x 2^31 - 1", kind)
            << WmfBuilder()
                   .setWindowExt(10, 10)
                   .stretchDib(QRect(0, 0, 10, 10), {2, 2}, widest)
                   .plain(0)
            << Refusal::TooLarge;
    }

    // The two letters make it look like a BMP and bring it two bytes over the limit. The length
    // alone must decide, before the header, which is all zeros, can be called damaged.
    QTest::addRow("file larger than any picture may be")
        << QByteArray("BM") + QByteArray(pictureloader::kMaxDecodedBytes, '\0')
        << Refusal::TooLarge;
}

// Only the code is compared. A claim that was not caught early would show as another code, or as
// the process running out of memory.
void TestPictureLoader::refusesLyingSizesBeforeDecoding() {
    QFETCH(QByteArray, data);
    QFETCH(Refusal, refusal);
    QCOMPARE(name(decode(data).refusal), name(refusal));
}

// In each row a frame header with the given size is put before the file's own. The last row claims
// the true size of 32 × 16, so it is the second frame that must be refused, not a difference
// between the two.
void TestPictureLoader::refusesASecondJpegFrame_data() {
    QTest::addColumn<QByteArray>("data");
    const QImage small = halves({32, 16}, qRgb(255, 0, 0), qRgb(0, 0, 255));
    QTest::addRow("progressive jpeg claiming 8000 x 4000 before its own frame")
        << withFrameClaimedFirst(progressiveJpegFile(small), 8000, 4000);
    QTest::addRow("jpeg claiming 8000 x 4000 before its own frame")
        << withFrameClaimedFirst(jpegFile(), 8000, 4000);
    QTest::addRow("jpeg claiming its own size in a second frame")
        << withFrameClaimedFirst(jpegFile(), 32, 16);
}

void TestPictureLoader::refusesASecondJpegFrame() {
    // libjpeg decodes by the first frame header, taking what it needs, and
    // only then fails at the second: such a file is refused before libjpeg
    // sees it, which would say so in a warning.
    QFETCH(QByteArray, data);
    // The pattern matches any warning that has text, so a message from the decoder fails the test
    // even when the final answer is Damaged. It has to be set before decode runs.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(name(decode(data).refusal), "Damaged");
}

// Each row breaks one statement a metafile makes about itself: a record's length, a slot number, a
// count or a header field. Most start from a drawing that is sound without the change, so the
// refusal has one possible cause.
void TestPictureLoader::refusesMetafilesThatLie_data() {
    QTest::addColumn<QByteArray>("data");
    // Builds a record whose stated length need not match its contents; the builder's raw adds the
    // bytes as they are. Lengths count 16-bit words and include the record's own header of three
    // words, so 3 is the least that can be true.
    const auto rec = [](quint32 words, quint16 function, const QByteArray &rest = {}) {
        QByteArray out;
        put32(out, words);
        put16(out, function);
        return out + rest;
    };
    QTest::addRow("record longer than the file")
        << WmfBuilder(halfRedDrawing()).raw(rec(1000, 0x041B, QByteArray(8, '\0'))).plain(2);
    // A length of 0 would leave a reader at the same record for ever if it stepped forward by it.
    QTest::addRow("record length 0") << WmfBuilder(halfRedDrawing()).raw(rec(0, 0x041B)).plain(2);
    QTest::addRow("record length 2, shorter than its own header")
        << WmfBuilder(halfRedDrawing()).raw(rec(2, 0x041B)).plain(2);
    // Twice this length does not fit in 32 bits: 0xFFFFFFFF words come to 0xFFFFFFFE bytes after
    // wrapping, so the sum must be done in a wider type or checked first.
    QTest::addRow("record length 0xFFFFFFFF")
        << WmfBuilder(halfRedDrawing()).raw(rec(0xFFFFFFFF, 0x041B)).plain(2);
    QTest::addRow("rectangle with two of its four parameters")
        << WmfBuilder(halfRedDrawing()).record(0x041B, {10, 10}).plain(2);
    QTest::addRow("select object 65535 of 2")
        << WmfBuilder(halfRedDrawing()).selectObject(65535).plain(2);
    // Slots count from 0, so a table of two ends at slot 1, and 2 is the first number outside it.
    // The row before tries the largest 16-bit number.
    QTest::addRow("select object 2 of 2") << WmfBuilder(halfRedDrawing()).selectObject(2).plain(2);
    QTest::addRow("delete object 40000 of 2")
        << WmfBuilder(halfRedDrawing()).deleteObject(40000).plain(2);
    // The drawing already uses both slots, so the added pen finds none free.
    QTest::addRow("more objects than the table holds")
        << WmfBuilder(halfRedDrawing()).createPen(0, 1, 0).plain(2);
    QTest::addRow("object in a file with no table") << halfRedDrawing().plain(0);
    // The first parameter is the number of points, here 1000, followed by two pairs of
    // coordinates.
    QTest::addRow("polygon of 1000 points with 2 given")
        << WmfBuilder().setWindowExt(10, 10).record(0x0324, {1000, 1, 1, 5, 5}).plain(0);
    // Two polygons of 3 and 60000 points, with three points given. The first polygon is complete,
    // so each count must be checked against what is left and not just the first.
    QTest::addRow("polypolygon whose counts exceed its points")
        << WmfBuilder()
               .setWindowExt(10, 10)
               .record(0x0538, {2, 3, 60000, 0, 0, 5, 0, 5, 5})
               .plain(0);
    QTest::addRow("polypolygon of 30000 polygons, no counts")
        << WmfBuilder().setWindowExt(10, 10).record(0x0538, {30000}).plain(0);
    QTest::addRow("text of 500 bytes with 4 given")
        << WmfBuilder().setWindowExt(10, 10).record(0x0521, {500, 0x6968, 0x6968, 0, 0}).plain(0);
    QTest::addRow("exttextout of 500 bytes with 4 given")
        << WmfBuilder()
               .setWindowExt(10, 10)
               .record(0x0A32, {0, 0, 500, 0, 0x6968, 0x6968})
               .plain(0);
    QByteArray shortDib = WmfBuilder()
                              .setWindowExt(10, 10)
                              .stretchDib(QRect(0, 0, 10, 10), QImage(8, 8, QImage::Format_RGB32))
                              .plain(0);
    // Cut the bitmap's last row out of its record, and the record's length to match.
    const qsizetype record = 18 + 10;
    const quint32 words = qFromLittleEndian<quint32>(shortDib.constData() + record);
    // A row of 8 pixels at 3 bytes is 24 bytes, or 12 words.
    qToLittleEndian<quint32>(words - 12, shortDib.data() + record);
    shortDib.remove(record + 2 * (words - 12), 24);
    // The header's total at byte 6 is counted in words and must follow the cut. Otherwise the file
    // would be refused for its size, and the missing row would not be tested.
    qToLittleEndian<quint32>(quint32(shortDib.size() / 2), shortDib.data() + 6);
    QTest::addRow("bitmap whose rows are not all there") << shortDib;
    QByteArray bigHeader = wmfPlain();
    // The field counts words, so the number of bytes put there claims double the true length.
    qToLittleEndian<quint32>(quint32(bigHeader.size()), bigHeader.data() + 6);
    QTest::addRow("header size twice the file") << bigHeader;
    QTest::addRow("placeable box of no width")
        << halfRedDrawing().placeable(QRect(5, 0, 0, 100), 96, 2);
    QTest::addRow("placeable with 0 units an inch")
        << halfRedDrawing().placeable(QRect(0, 0, 200, 100), 0, 2);
    // Bitmaps the reader cannot decode: shown without them, the picture would
    // be blank.
    QImage four(2, 2, QImage::Format_RGB32);
    four.fill(qRgb(255, 0, 0));
    // A sound bitmap of 8 bits a pixel. The last argument, 1, in the two rows below says that its
    // table holds palette indices instead of colours.
    const QByteArray indexed = WmfBuilder::dib(four, {8});
    QTest::addRow("bitmap of palette indices")
        << WmfBuilder()
               .setWindowExt(10, 10)
               .stretchDib(QRect(0, 0, 10, 10), four.size(), indexed, 1)
               .plain(0);
    QTest::addRow("pattern brush of palette indices") << WmfBuilder()
                                                             .setWindowExt(10, 10)
                                                             .dibPatternBrush(indexed, 1)
                                                             .selectObject(0)
                                                             .rectangle(QRect(0, 0, 10, 10))
                                                             .plain(1);
    QByteArray png = WmfBuilder::dib(four);
    // Bytes 14 and 16 of the bitmap header are the bits a pixel and the kind of compression.
    qToLittleEndian<quint16>(0, png.data() + 14); // no bits a pixel: a PNG inside
    qToLittleEndian<quint32>(5, png.data() + 16);
    QTest::addRow("bitmap holding a png") << WmfBuilder()
                                                 .setWindowExt(10, 10)
                                                 .stretchDib(QRect(0, 0, 10, 10), four.size(), png)
                                                 .plain(0);
    QByteArray runsTopDown = runLengthDib(four, 8);
    // A negative height marks the top row as first, which the format allows for plain rows but not
    // for runs.
    qToLittleEndian<qint32>(-2, runsTopDown.data() + 8);
    QTest::addRow("run-length bitmap stored top row first")
        << WmfBuilder()
               .setWindowExt(10, 10)
               .stretchDib(QRect(0, 0, 10, 10), four.size(), runsTopDown)
               .plain(0);
    QByteArray badVersion = wmfPlaceable();
    // The placeable header is 22 bytes long, and the version is at byte 4 of the header after it.
    // A right key at the start must not excuse what follows.
    qToLittleEndian<quint16>(0x0200, badVersion.data() + 22 + 4);
    QTest::addRow("placeable key over a broken header") << badVersion;
}

// Asks the reader directly and then the loader, so the test also shows that the reader's Damaged
// arrives as the loader's Damaged. No partly drawn image may come with it.
void TestPictureLoader::refusesMetafilesThatLie() {
    QFETCH(QByteArray, data);
    const wmf::Rendering rendering = wmf::render(data);
    QCOMPARE(int(rendering.status), int(wmf::Status::Damaged));
    QVERIFY(rendering.image.isNull());
    QCOMPARE(name(decode(data).refusal), "Damaged");
}

// The other side of the refusals: oddities that leave every length and slot number sound. In each
// row the picture must come out as the plain drawing, 200 × 100 with its left half red.
void TestPictureLoader::forgivesWhatIsSound_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("unknown records of sound lengths")
        << WmfBuilder()
               .record(0x0626, {15, 2, 0x4142}) // an escape
               .record(0x7777, {1, 2, 3, 4, 5})
               .record(0x0000 + 0x1234, {})
               .raw(halfRedDrawing().plain(2).mid(18).chopped(6))
               .plain(2);
    // With false the builder leaves out the end record. The records then end exactly where the
    // header says the file does, so nothing has been cut off.
    QTest::addRow("no end record, records fill the header's size")
        << halfRedDrawing().plain(2, false);
    QTest::addRow("restore with nothing saved")
        << WmfBuilder(halfRedDrawing()).restoreDc(-1).restoreDc(5).plain(2);
    // The slot is empty but its number is inside the table, which is what separates this from the
    // refused numbers. The rectangle covers just the left half, so the expected picture is
    // unchanged.
    QTest::addRow("select a deleted object") << WmfBuilder(halfRedDrawing())
                                                    .deleteObject(0)
                                                    .selectObject(0)
                                                    .rectangle(QRect(0, 0, 100, 100))
                                                    .plain(2);
    QTest::addRow("bytes after the end record") << wmfPlain() + QByteArray(100, '\x55');
    // A zero extent would mean a division by zero in the scale, so the earlier extent has to stay
    // in force.
    QTest::addRow("window extent of zero, ignored") << WmfBuilder(halfRedDrawing())
                                                           .setWindowExt(0, 0)
                                                           .rectangle(QRect(0, 0, 100, 100))
                                                           .plain(2);
}

void TestPictureLoader::forgivesWhatIsSound() {
    QFETCH(QByteArray, data);
    const pictureloader::Result result = decode(data);
    QCOMPARE(name(result.refusal), "None");
    QCOMPARE(result.image.size(), QSize(200, 100));
    QVERIFY(near(at(result.image, 0.25, 0.5), qRgb(255, 0, 0)));
    // Compared exactly, not with near: pixels that nothing painted must be fully clear.
    QCOMPARE(at(result.image, 0.75, 0.5), kClear);
}

void TestPictureLoader::drawsRecords_data() {
    // Every picture is 200 × 100 logical units on 200 × 100 pixels; each row
    // names points (in shares of the picture) and the colours they must have.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<QRgb>>("colours");
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    // Sets up the window and selects pen style 5, which draws no line, so that shapes have no
    // outline to disturb the samples. The pen takes slot 0; the first brush a row creates is
    // therefore slot 1, and the slot counts given to plain include the pen.
    const auto frame = [] {
        WmfBuilder b;
        b.setWindowOrg(0, 0).setWindowExt(200, 100).createPen(5, 0, 0).selectObject(0);
        return b;
    };

    // The points are shares of 200 × 100: {0.3, 0.3} is the unit (60, 30), inside a rectangle that
    // starts at (50, 20), while {0.1, 0.5} is (20, 50), to its left.
    QTest::addRow("rectangle") << WmfBuilder(frame())
                                      .createBrush(0, blue)
                                      .selectObject(1)
                                      .rectangle(QRect(50, 20, 100, 60))
                                      .plain(2)
                               << QList<QPointF>{{0.5, 0.5}, {0.3, 0.3}, {0.1, 0.5}, {0.5, 0.1}}
                               << QList<QRgb>{blue, blue, kClear, kClear};
    QTest::addRow("triangle") << WmfBuilder(frame())
                                     .createBrush(0, green)
                                     .selectObject(1)
                                     .polygon({{0, 100}, {200, 100}, {100, 0}})
                                     .plain(2)
                              << QList<QPointF>{{0.5, 0.8}, {0.1, 0.2}, {0.9, 0.2}}
                              << QList<QRgb>{green, kClear, kClear};
    // No fill mode is set, so alternate filling must be the default. The centre (100, 50) lies
    // inside both outlines, an even number, and stays clear.
    QTest::addRow("polypolygon with a hole, alternate fill")
        << WmfBuilder(frame())
               .createBrush(0, red)
               .selectObject(1)
               .polyPolygon({{{0, 0}, {200, 0}, {200, 100}, {0, 100}},
                             {{50, 25}, {150, 25}, {150, 75}, {50, 75}}})
               .plain(2)
        << QList<QPointF>{{0.1, 0.1}, {0.5, 0.5}} << QList<QRgb>{red, kClear};
    // The two clear points, (4, 4) and (196, 96), lie in the corners of the bounding box, where a
    // rectangle drawn in place of the ellipse would show.
    QTest::addRow("ellipse") << WmfBuilder(frame())
                                    .createBrush(0, red)
                                    .selectObject(1)
                                    .ellipse(QRect(0, 0, 200, 100))
                                    .plain(2)
                             << QList<QPointF>{{0.5, 0.5}, {0.02, 0.04}, {0.98, 0.96}}
                             << QList<QRgb>{red, kClear, kClear};
    QTest::addRow("thick polyline")
        << WmfBuilder()
               .setWindowOrg(0, 0)
               .setWindowExt(200, 100)
               .createPen(0, 10, blue)
               .selectObject(0)
               .polyline({{0, 50}, {200, 50}})
               .plain(1)
        << QList<QPointF>{{0.5, 0.5}, {0.5, 0.2}} << QList<QRgb>{blue, kClear};
    QTest::addRow("line from moveto")
        << WmfBuilder()
               .setWindowExt(200, 100)
               .createPen(0, 8, green)
               .selectObject(0)
               .moveTo(100, 0)
               .lineTo(100, 100)
               .plain(1)
        << QList<QPointF>{{0.5, 0.5}, {0.25, 0.5}} << QList<QRgb>{green, kClear};
    // Slot 1 is freed and the next brush takes it, not slot 3.
    QTest::addRow("new object takes the lowest free slot")
        << WmfBuilder(frame())
               .createBrush(0, red)
               .createBrush(0, green)
               .deleteObject(1)
               .createBrush(0, blue)
               .selectObject(1)
               .rectangle(QRect(0, 0, 200, 100))
               .plain(3)
        << QList<QPointF>{{0.5, 0.5}} << QList<QRgb>{blue};
    // Green is selected after the save and paints the right half. The left half is painted after
    // the restore without another selection, so its red can come only from the saved state.
    QTest::addRow("restoredc brings back the brush")
        << WmfBuilder(frame())
               .createBrush(0, red)
               .createBrush(0, green)
               .selectObject(1)
               .saveDc()
               .selectObject(2)
               .rectangle(QRect(100, 0, 100, 100))
               .restoreDc(-1)
               .rectangle(QRect(0, 0, 100, 100))
               .plain(3)
        << QList<QPointF>{{0.25, 0.5}, {0.75, 0.5}} << QList<QRgb>{red, green};
    // The origin is subtracted first: x = 1100 becomes 100 and x = 1200 becomes 200, so the
    // rectangle covers the right half.
    QTest::addRow("window origin and extent")
        << WmfBuilder()
               .setWindowOrg(1000, 1000)
               .setWindowExt(200, 100)
               .createPen(5, 0, 0)
               .selectObject(0)
               .createBrush(0, red)
               .selectObject(1)
               .rectangle(QRect(1100, 1000, 100, 100))
               .plain(2)
        << QList<QPointF>{{0.75, 0.5}, {0.25, 0.5}} << QList<QRgb>{red, kClear};
    // With the origin at 100 and an extent of −100, y runs upwards: y = 0 falls on the bottom edge
    // and y = 50 on the middle, so the rectangle fills the lower left quarter.
    QTest::addRow("window extent upwards")
        << WmfBuilder()
               .setWindowOrg(0, 100)
               .setWindowExt(200, -100)
               .createPen(5, 0, 0)
               .selectObject(0)
               .createBrush(0, red)
               .selectObject(1)
               .rectangle(QRect(0, 0, 100, 50))
               .plain(2)
        << QList<QPointF>{{0.25, 0.75}, {0.25, 0.25}} << QList<QRgb>{red, kClear};
    // Four different colours, so a swap of rows, of columns or of the red and blue bytes each
    // shows at some point.
    QImage quadrants(2, 2, QImage::Format_RGB32);
    quadrants.setPixel(0, 0, red);
    quadrants.setPixel(1, 0, green);
    quadrants.setPixel(0, 1, blue);
    quadrants.setPixel(1, 1, white);
    QTest::addRow("stretchdib, rows the right way up")
        << WmfBuilder().setWindowExt(200, 100).stretchDib(QRect(0, 0, 200, 100), quadrants).plain(0)
        << QList<QPointF>{{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}}
        << QList<QRgb>{red, green, blue, white};
    // {0.6, 0.2} is (120, 20), in the top left quarter of the bitmap and so red; {0.9, 0.8} is in
    // its bottom right quarter, white.
    QTest::addRow("dibstretchblt on the right half")
        << WmfBuilder()
               .setWindowExt(200, 100)
               .dibStretchBlt(QRect(100, 0, 100, 100), quadrants)
               .plain(0)
        << QList<QPointF>{{0.1, 0.5}, {0.6, 0.2}, {0.9, 0.8}} << QList<QRgb>{kClear, red, white};
    // Where the lines fall is left open, so no points are given: both colours just have to occur.
    // The file sets no background colour, so the white is the default one.
    QTest::addRow("hatched brush leaves gaps in background colour")
        << WmfBuilder(frame())
               .createBrush(2, black, 0) // horizontal lines
               .selectObject(1)
               .rectangle(QRect(0, 0, 200, 100))
               .plain(2)
        << QList<QPointF>{} << QList<QRgb>{black, white};
    QTest::addRow("null brush draws no inside")
        << WmfBuilder()
               .setWindowExt(200, 100)
               .createPen(0, 4, red)
               .createBrush(1, green)
               .selectObject(0)
               .selectObject(1)
               .rectangle(QRect(20, 20, 160, 60))
               .plain(2)
        << QList<QPointF>{{0.5, 0.5}, {0.5, 0.2}} << QList<QRgb>{kClear, red};
    // Metafile records store parameters last to first, here bottom, right, top, left. The clip is
    // the square from (0, 0) to (100, 100), and x = 150 lies outside it.
    QTest::addRow("clip rectangle cuts the fill")
        << WmfBuilder(frame())
               .createBrush(0, red)
               .selectObject(1)
               .record(0x0416, {100, 100, 0, 0}) // IntersectClipRect
               .rectangle(QRect(0, 0, 200, 100))
               .plain(2)
        << QList<QPointF>{{0.25, 0.5}, {0.75, 0.5}} << QList<QRgb>{red, kClear};
    QTest::addRow("text in its colour") << WmfBuilder()
                                               .setWindowExt(200, 100)
                                               .createFont(-60, "DejaVu Sans", 0, 700)
                                               .selectObject(0)
                                               .setTextColor(blue)
                                               .setBkMode(1)
                                               .textOut({10, 10}, "HH")
                                               .plain(1)
                                        << QList<QPointF>{} << QList<QRgb>{blue};
    // Character set 178 selects the Arabic code page for the four bytes of text. The check is that
    // green shows at all, since the shapes depend on the font found.
    QTest::addRow("arabic text from code page 1256")
        << WmfBuilder()
               .setWindowExt(200, 100)
               .createFont(-60, "DejaVu Sans", 178, 700)
               .selectObject(0)
               .setTextColor(green)
               .setBkMode(1)
               .extTextOut({10, 10}, "\xc7\xe1\xda\xcf")
               .plain(1)
        << QList<QPointF>{} << QList<QRgb>{green};
}

// The first colours belong to the points in the same order, and the colours left over are searched
// for in the whole picture. A row must therefore never have more points than colours.
void TestPictureLoader::drawsRecords() {
    QFETCH(QByteArray, data);
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<QRgb>, colours);
    const wmf::Rendering rendering = wmf::render(data);
    QCOMPARE(int(rendering.status), int(wmf::Status::Ok));
    QCOMPARE(rendering.image.size(), QSize(200, 100));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QRgb seen = at(rendering.image, points[i].x(), points[i].y());
        QVERIFY2(near(seen, colours[i]), qPrintable(QStringLiteral("at %1,%2: %3")
                                                        .arg(points[i].x())
                                                        .arg(points[i].y())
                                                        .arg(seen, 8, 16, QChar('0'))));
    }
    // Colours without points must each show somewhere in the picture.
    const QImage argb = rendering.image.convertToFormat(QImage::Format_ARGB32);
    for (qsizetype i = points.size(); i < colours.size(); ++i) {
        bool found = false;
        for (int y = 0; y < argb.height() && !found; ++y)
            for (int x = 0; x < argb.width() && !found; ++x)
                found = near(argb.pixel(x, y), colours[i], 10);
        QVERIFY2(found, qPrintable(QString::number(colours[i], 16)));
    }
}

// The same small image is stored in many ways and must look the same each time. Stretched to 200 ×
// 100, each of its four pixels becomes a quarter of the picture.
void TestPictureLoader::decodesBitmapKinds_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QImage>("image");
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255);
    QImage four(2, 2, QImage::Format_RGB32);
    four.setPixel(0, 0, red);
    four.setPixel(1, 0, green);
    four.setPixel(0, 1, blue);
    four.setPixel(1, 1, white);
    // One bit allows two colours. They are set on the diagonal, so that swapped rows or columns
    // would show here too.
    QImage two(2, 2, QImage::Format_RGB32);
    two.fill(blue);
    two.setPixel(0, 0, red);
    two.setPixel(1, 1, red);
    // Builds the file and expects the very image it was made from. As the names of the rows show,
    // the format lists the bits, whether bit fields are used, their masks, the old header and the
    // top row first, in that order.
    const auto row = [&](const char *name, const QImage &image, const DibFormat &f) {
        QTest::addRow("%s", name) << WmfBuilder()
                                         .setWindowExt(200, 100)
                                         .stretchDib(QRect(0, 0, 200, 100), image.size(),
                                                     WmfBuilder::dib(image, f))
                                         .plain(0)
                                  << image;
    };
    row("1 bit with a colour table", two, {1});
    row("4 bits with a colour table", four, {4});
    row("8 bits with a colour table", four, {8});
    row("16 bits, 5-5-5", four, {16});
    row("16 bits, 5-6-5 bit fields", four, {16, true, {0xF800, 0x07E0, 0x001F}});
    row("24 bits", four, {24});
    row("24 bits, top row first", four, {24, false, {}, false, true});
    row("32 bits", four, {32});
    // The masks put red in the lowest byte, the reverse of the usual order, so a reader that
    // ignored them would swap red and blue.
    row("32 bits, bit fields with red lowest", four,
        {32, true, {0x000000FF, 0x0000FF00, 0x00FF0000}});
    row("old header, 24 bits", four, {24, false, {}, true});
    row("old header, 8 bits with 3-byte colours", four, {8, false, {}, true});
    // Runs, which Qt's BMP reader decodes.
    for (const int bits : {8, 4})
        QTest::addRow("%d bits in runs", bits)
            << WmfBuilder()
                   .setWindowExt(200, 100)
                   .stretchDib(QRect(0, 0, 200, 100), four.size(), runLengthDib(four, bits))
                   .plain(0)
            << four;
    QTest::addRow("pattern brush of 8 bits in runs")
        << WmfBuilder()
               .setWindowExt(200, 100)
               .createPen(5, 0, 0)
               .selectObject(0)
               .dibPatternBrush(runLengthDib(four.scaled(200, 100), 8))
               .selectObject(1)
               .rectangle(QRect(0, 0, 200, 100))
               .plain(2)
        << four;
}

void TestPictureLoader::decodesBitmapKinds() {
    QFETCH(QByteArray, data);
    QFETCH(QImage, image);
    const wmf::Rendering rendering = wmf::render(data);
    QCOMPARE(int(rendering.status), int(wmf::Status::Ok));
    // The samples lie at 0.2 and 0.8 of each side, well inside the quarters, as the stretching may
    // blend colours near the middle.
    for (const QPoint quadrant : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        const QRgb seen = at(rendering.image, 0.2 + 0.6 * quadrant.x(), 0.2 + 0.6 * quadrant.y());
        // A 5-bit channel at its full value of 31 may come out as 31 × 8 = 248, which is 7 below
        // 255 and still within the tolerance of 8.
        QVERIFY2(near(seen, image.pixel(quadrant), 8),
                 qPrintable(QStringLiteral("quadrant %1,%2: %3")
                                .arg(quadrant.x())
                                .arg(quadrant.y())
                                .arg(seen, 8, 16, QChar('0'))));
    }
}

// Two sizes give a range because the extent of text depends on the font; in the other rows both
// are the same and the size must be exact.
void TestPictureLoader::sizesMetafiles_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QSize>("largest");
    const WmfBuilder b = halfRedDrawing();
    // 2880 units at 1440 an inch are 2 inches, and at 96 dots an inch that is 192 pixels.
    QTest::addRow("placeable, 2 x 1 inches")
        << b.placeable(QRect(0, 0, 2880, 1440), 1440, 2) << QSize(192, 96) << QSize(192, 96);
    // 20 × 10 pixels would be too small to show, so the longer side is brought up to 128 and the
    // shorter follows in proportion.
    QTest::addRow("placeable, small, drawn larger")
        << b.placeable(QRect(0, 0, 20, 10), 96, 2) << QSize(128, 64) << QSize(128, 64);
    QTest::addRow("placeable, huge, brought down")
        << b.placeable(QRect(-32000, -16000, 64000, 32000), 96, 2) << QSize(2048, 1024)
        << QSize(2048, 1024);
    // Scaled to 2048 pixels wide, a height of 10 units comes to 10 × 2048 / 60000, about a third
    // of a pixel. It must be held at 1, since an image without height is no image.
    QTest::addRow("placeable, extremely wide")
        << b.placeable(QRect(-30000, 0, 60000, 10), 96, 2) << QSize(2048, 1) << QSize(2048, 1);
    QTest::addRow("plain, by window extent")
        << WmfBuilder().setWindowExt(3000, 1500).plain(0) << QSize(2048, 1024) << QSize(2048, 1024);
    // The first extent decides the size. One set after the drawing changes how later records are
    // mapped but not the picture.
    QTest::addRow("plain, window extent set late")
        << WmfBuilder(halfRedDrawing()).setWindowExt(300, 600).plain(2) << QSize(200, 100)
        << QSize(200, 100);
    // The box of what is drawn takes the window's place, its corner at (100, 50) included, so the
    // size is 300 × 150 and not 400 × 200.
    QTest::addRow("plain, no window: the extent of the drawing")
        << WmfBuilder()
               .createPen(5, 0, 0)
               .selectObject(0)
               .createBrush(0, 0)
               .selectObject(1)
               .rectangle(QRect(100, 50, 300, 150))
               .plain(2)
        << QSize(300, 150) << QSize(300, 150);
    QTest::addRow("plain, no window: the extent of the text")
        << WmfBuilder()
               .createFont(-100, "DejaVu Sans")
               .selectObject(0)
               .textOut({0, 0}, "HHHH")
               .plain(1)
        // Text 100 units high: some four letters wide, and all inside.
        << QSize(250, 100) << QSize(400, 130);
    // There is no extent to go by at all, and still the file is sound, so a blank square is
    // returned instead of an error.
    QTest::addRow("plain, nothing drawn")
        << WmfBuilder().plain(0) << QSize(128, 128) << QSize(128, 128);
}

void TestPictureLoader::sizesMetafiles() {
    QFETCH(QByteArray, data);
    QFETCH(QSize, smallest);
    QFETCH(QSize, largest);
    const wmf::Rendering rendering = wmf::render(data);
    QCOMPARE(int(rendering.status), int(wmf::Status::Ok));
    const QSize size = rendering.image.size();
    QVERIFY2(size.width() >= smallest.width() && size.height() >= smallest.height() &&
                 size.width() <= largest.width() && size.height() <= largest.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

void TestPictureLoader::boundsTheDrawing() {
    // Each rectangle covers the whole picture: 100000 of them is far more
    // painting than any real picture does, and must be refused, quickly.
    WmfBuilder b = halfRedDrawing();
    // The picture is 2000 × 1000 pixels, so painting them all would touch 100000 × 2 million = 2 ×
    // 10^11 pixels.
    for (int i = 0; i < 100000; ++i)
        b.rectangle(QRect(0, 0, 200, 100));
    QElapsedTimer clock;
    clock.start();
    const wmf::Rendering rendering = wmf::render(b.placeable(QRect(0, 0, 2000, 1000), 96, 2));
    QCOMPARE(int(rendering.status), int(wmf::Status::TooLarge));
    // Generous on purpose: it tells a refusal from drawing to the end, and does not measure speed.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    // A file of SaveDC records only keeps a bounded number of states.
    WmfBuilder saves;
    for (int i = 0; i < 200000; ++i)
        saves.saveDc();
    // Saves beyond the bound must not make the file fail, which is why Ok is expected here and not
    // TooLarge.
    QCOMPARE(int(wmf::render(saves.plain(0)).status), int(wmf::Status::Ok));
}

void TestPictureLoader::pricesSlowDrawing_data() {
    // Drawing the budget once priced too low: each row took seconds, and
    // the first ones were drawn to the end.
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("370 ellipses of a 3 x 3 pattern and a dashed pen") << wmfOfTexturedEllipses(370);
    QTest::addRow("4000 ellipses of a 3 x 3 pattern and a dashed pen, 56 KB")
        << wmfOfTexturedEllipses(4000);
    QTest::addRow("4 M Arabic letters") << wmfOfArabicText(4000000);
}

// The code alone would not be enough, since TooLarge is also the answer when time runs out. The
// clock shows that the answer came within the default time.
void TestPictureLoader::pricesSlowDrawing() {
    QFETCH(QByteArray, data);
    QElapsedTimer clock;
    clock.start();
    const wmf::Rendering rendering = wmf::render(data);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(int(rendering.status), int(wmf::Status::TooLarge));
    // The time bound is the last resort; a busy machine is given a second.
    QVERIFY2(elapsed < wmf::Limits().maxMilliseconds + 1000, qPrintable(QString::number(elapsed)));
}

void TestPictureLoader::boundsTheTimeSpent() {
    // With the cost model out of the way, the clock alone stops a slow file:
    // past the time given, it is refused as too large.
    wmf::Limits limits;
    // So high that the estimated cost never refuses these drawings, which leaves the clock as the
    // only bound.
    limits.paintBudget = 1e12;
    limits.maxMilliseconds = 200;
    const QByteArray data = wmfOfTexturedEllipses(4000); // some 25 s of drawing
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(wmf::render(data, limits).status), int(wmf::Status::TooLarge));
    // The 200 milliseconds allowed and one second of grace, far below the time the whole drawing
    // needs.
    QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
    // Given the time, the same drawing of a few of them is drawn.
    limits.maxMilliseconds = 60000;
    // Shows that the raised budget lets such ellipses through, so the refusal above was due to
    // time.
    QCOMPARE(int(wmf::render(wmfOfTexturedEllipses(3), limits).status), int(wmf::Status::Ok));
}

void TestPictureLoader::keepsPatternsAtThePicturesSize() {
    // Eight patterns of 8192 x 4096 pixels, a 32 MB file: decoded whole,
    // they took 1 GB. Each is drawn from the picture's corner, so only its
    // top left part, the picture's size, is kept, and drawn as it stands.
    WmfBuilder b;
    // The window equals the picture in pixels, so no scaling mixes neighbouring rows. The pen is
    // in slot 0 and the patterns go to slots 1 to 8, which makes the nine slots given to plain.
    b.setWindowOrg(0, 0).setWindowExt(2048, 1000).createPen(5, 0, 0).selectObject(0);
    const QByteArray pattern = stripedOneBitDib(8192, 4096);
    for (int i = 1; i <= 8; ++i)
        b.dibPatternBrush(pattern).selectObject(i).rectangle(QRect(0, 0, 2048, 1000));
    const wmf::Rendering rendering = wmf::render(b.plain(9));
    QCOMPARE(int(rendering.status), int(wmf::Status::Ok));
    QCOMPARE(rendering.image.size(), QSize(2048, 1000));
    // Stripes of eight rows, counted from the bitmap's bottom row.
    for (const int y : {4, 12, 996}) {
        // Row 0 of the picture is row 4095 from the bottom. For y = 4, 4091 / 8 is 511, odd, so
        // blue; for y = 12, 4083 / 8 is 510, so red; for y = 996, 3099 / 8 is 387, blue again.
        const QRgb stripe = (4095 - y) / 8 % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        // The half added to y aims at the middle of the row, so rounding cannot land on the row
        // above. The colours must match exactly, as an unscaled pattern has nothing to blend.
        QCOMPARE(QColor(at(rendering.image, 0.5, (y + 0.5) / 1000)), QColor(stripe));
    }
}

void TestPictureLoader::boundsTheBitmapsKept_data() {
    // Patterns of the size of a 2048 x 2048 picture, 16 MB each decoded.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    const QByteArray pattern = stripedOneBitDib(2048, 2048);
    // Uses a new pattern in each round. With remove, every pattern goes through slot 1 and is
    // deleted after use; without it, they fill slots 1, 2, 3 and so on. With save, a saved state
    // still holds the brush that was selected.
    const auto rounds = [&](int count, bool save, bool remove) {
        WmfBuilder b;
        b.setWindowOrg(0, 0).setWindowExt(2048, 2048).createBrush(0, qRgb(0, 255, 0));
        for (int i = 0; i < count; ++i) {
            const int slot = remove ? 1 : 1 + i;
            b.dibPatternBrush(pattern).selectObject(slot).rectangle(QRect(0, 0, 2048, 2048));
            if (save)
                b.saveDc();
            // The green brush from slot 0 is selected first, so the current state lets go of the
            // pattern before its slot is emptied.
            if (remove)
                b.selectObject(0).deleteObject(slot);
        }
        return b.plain(remove ? 2 : 1 + count);
    };
    // Eight patterns of 16 MB are 128 MB, with the picture's own 16 MB on top; the four of the
    // last row come to 64 MB and fit.
    QTest::addRow("eight kept in the table")
        << rounds(8, false, false) << int(wmf::Status::TooLarge);
    QTest::addRow("eight deleted, each kept by a saved state")
        << rounds(8, true, true) << int(wmf::Status::TooLarge);
    // More patterns than the refused rows use, but only one is held at a time, so what counts is
    // the amount held and not the sum over the file.
    QTest::addRow("twenty, each deleted after use")
        << rounds(20, false, true) << int(wmf::Status::Ok);
    QTest::addRow("four kept") << rounds(4, false, false) << int(wmf::Status::Ok);
}

void TestPictureLoader::boundsTheBitmapsKept() {
    // The file, the picture and the patterns the file keeps are all held at
    // once, and together must fit the limit; a pattern deleted and held
    // nowhere else no longer counts.
    // Time enough for the sanitizer build, whose decoding is slow: the
    // memory alone is to decide.
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    wmf::Limits limits;
    // A time limit reached would also give TooLarge, and the rows that expect it would then pass
    // for the wrong reason.
    limits.maxMilliseconds = 60000;
    QCOMPARE(int(wmf::render(data, limits).status), status);
}

void TestPictureLoader::decodesEachTextOnItsOwn_data() {
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("lead"); // the first byte of a two-byte character
    QTest::addRow("Shift_JIS") << 128 << QByteArray("\x82");
    QTest::addRow("Korean") << 129 << QByteArray("\xB0");
    QTest::addRow("GBK") << 134 << QByteArray("\xB0");
    QTest::addRow("Big5") << 136 << QByteArray("\xA4");
}

// A decoder that keeps its state between records would join the leftover byte to the next text.
// The same test runs for four code pages with two-byte characters.
void TestPictureLoader::decodesEachTextOnItsOwn() {
    // A text record that ends in half a character, drawn outside the
    // picture, and then "AB" inside it: "AB" is drawn as if alone, though
    // its "A" could end the character the first record began.
    QFETCH(int, charset);
    QFETCH(QByteArray, lead);
    const auto drawing = [&](const QList<std::pair<QPoint, QByteArray>> &texts) {
        WmfBuilder b;
        b.setWindowExt(200, 100)
            .createFont(-40, "DejaVu Sans", charset)
            .selectObject(0)
            .setTextColor(qRgb(0, 0, 255))
            .setBkMode(1);
        for (const auto &[at, text] : texts)
            b.extTextOut(at, text);
        const wmf::Rendering rendering = wmf::render(b.plain(1));
        // QVERIFY leaves its function with a plain return, which a lambda that returns an image
        // cannot do, so a refusal ends the whole run instead.
        if (rendering.status != wmf::Status::Ok)
            qFatal("a text drawing refused");
        return rendering.image;
    };
    const QImage alone = drawing({{{10, 10}, "AB"}});
    // Without this, a font that draws nothing would make every picture equal and the last
    // comparison would pass without testing anything.
    QVERIFY(alone != drawing({}));
    // The lead byte and "A" do make one character of this code page.
    QVERIFY(alone != drawing({{{10, 10}, lead + "AB"}}));
    // The "x" makes the first record a real text before its half character, and at −1000 it leaves
    // no mark, so the two pictures must be equal pixel for pixel.
    QCOMPARE(drawing({{{-1000, -1000}, "x" + lead}, {{10, 10}, "AB"}}), alone);
}

void TestPictureLoader::drawsTheSamples() {
    // The fuzzer's seeds: each is drawn and shows something.
    for (const auto &[fileName, data] : sampleMetafiles()) {
        const wmf::Rendering rendering = wmf::render(data);
        QVERIFY2(rendering.status == wmf::Status::Ok, qPrintable(fileName));
        const QImage argb = rendering.image.convertToFormat(QImage::Format_ARGB32);
        // Counts pixels with any alpha at all; more than a twentieth of the picture must be
        // covered, for example over 1000 of 200 × 100. This catches samples that are accepted but
        // drawn as next to nothing.
        int covered = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                covered += qAlpha(argb.pixel(x, y)) > 0;
        QVERIFY2(covered > argb.width() * argb.height() / 20, qPrintable(fileName));
    }
}

// The files are not expected to load or to be refused, since either may be right. What must hold
// is that there is an image exactly when there is no refusal.
void TestPictureLoader::survivesFuzzerFindings() {
    // Inputs that once made the loader fail, kept from the fuzzers' runs.
    // Under the sanitizer build a regression shows as a report and a failure.
    const QDir dir(QStringLiteral(KELVARO_SOURCE_DIR "/tests/data/fuzz-regressions"));
    // The pattern keeps names that do not begin with README. A folder that does not exist gives an
    // empty list too, and the test is then skipped.
    const QStringList files = dir.entryList(QDir::Files).filter(QRegularExpression("^(?!README)"));
    if (files.isEmpty())
        QSKIP("the fuzzers have found nothing to keep");
    for (const QString &file : files) {
        QFile input(dir.filePath(file));
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray data = input.readAll();
        const pictureloader::Result result = decode(data);
        QVERIFY2(result.image.isNull() == !result.ok(), qPrintable(file));
        if (wmf::looksLikeWmf(data)) {
            // The second run, with sides held between 16 and 256 pixels, scales the same records
            // differently from the run inside decode, so a failure that depends on the scale has
            // two chances to show.
            wmf::Limits fuzzerLimits;
            fuzzerLimits.maxSide = 256;
            fuzzerLimits.minSide = 16;
            const wmf::Rendering rendering = wmf::render(data, fuzzerLimits);
            QVERIFY2(rendering.image.isNull() == (rendering.status != wmf::Status::Ok),
                     qPrintable(file));
        }
    }
}

// Supplies main with the application object that Qt needs for fonts and text. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestPictureLoader)
#include "test_pictureloader.moc"
