#include "imagebox.h"
#include "look.h"
#include "picturebutton.h"
#include "pictures.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The size each picture is drawn for: the window pictures at the sizes of
// their windows, the button pictures, faces and counting pictures as 32-pixel
// icons, and the window icon's rasters at their own sizes.
QList<std::pair<QString, QSize>> expectedSizes() {
    QList<std::pair<QString, QSize>> sizes = {
        {pictures::kSplash, {600, 475}},     {pictures::kMenuBackground, {600, 475}},
        {pictures::kBanner, {908, 133}},     {pictures::kBack, {32, 32}},
        {pictures::kCheckMark, {32, 32}},    {pictures::kTrafficLight, {32, 32}},
        {pictures::kSmilingFace, {32, 32}},  {pictures::kFrowningFace, {32, 32}},
        {pictures::kShuffle, {32, 32}},      {pictures::kStartCounting, {32, 32}},
        {pictures::kStopCounting, {32, 32}}, {pictures::kApple, {32, 32}},
        {pictures::kStar, {32, 32}},         {pictures::kFish, {32, 32}},
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes.append({pictures::iconRaster(size), QSize(size, size)});
    return sizes;
}

QImage renderVector(const QString &path, QSize size) {
    QSvgRenderer renderer(path);
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// The share of pixels that are not fully transparent, and how many colours.
std::pair<double, int> coverageAndColours(const QImage &picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    qsizetype covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            covered += qAlpha(pixel) > 0;
            colours.insert(pixel);
        }
    }
    return {double(covered) / (image.width() * image.height()), int(colours.size())};
}

// The largest and the mean difference of any colour channel, in premultiplied form.
std::pair<int, double> difference(const QImage &a, const QImage &b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    double total = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            for (const int d : {qAlpha(p) - qAlpha(q), qRed(p) - qRed(q), qGreen(p) - qGreen(q),
                                qBlue(p) - qBlue(q)}) {
                largest = std::max(largest, std::abs(d));
                total += std::abs(d);
            }
        }
    }
    return {largest, total / (4.0 * left.width() * left.height())};
}

// What a widget shows on a screen of the given density.
QImage shownAt(QWidget &widget, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPictureLoadsAtItsSize_data();
    void everyPictureLoadsAtItsSize();
    void everyShippedPictureIsNamedAndChecked();
    void iconRastersAreMadeFromTheirSources_data();
    void iconRastersAreMadeFromTheirSources();
    void windowIconOffersEverySize();
    void imageBoxDrawsFromTheVectorOnDenseScreens_data();
    void imageBoxDrawsFromTheVectorOnDenseScreens();
    void buttonPicturesDrawFromTheVectorOnDenseScreens();
};

void TestPictures::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestPictures::everyPictureLoadsAtItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const auto &[path, size] : expectedSizes())
        QTest::addRow("%s", qPrintable(path.section(u'/', -1))) << path << size;
}

void TestPictures::everyPictureLoadsAtItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Qt's SVG reader warns about what it cannot draw (an unknown element, a
    // missing gradient) and draws the rest; for a shipped picture that is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    QImage image;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        QVERIFY2(renderer.isValid(), qPrintable(path));
        QCOMPARE(renderer.defaultSize(), size);
        QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), size));
        image = renderVector(path, size);
    } else {
        QVERIFY2(image.load(path), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
    }
    // A picture that draws nothing, or one flat colour, is broken however it parsed.
    const auto [coverage, colours] = coverageAndColours(image);
    QVERIFY2(coverage > 0.3, qPrintable(QString::number(coverage)));
    QVERIFY2(colours >= 8, qPrintable(QString::number(colours)));
}

void TestPictures::everyShippedPictureIsNamedAndChecked() {
    QStringList checked;
    for (const auto &entry : expectedSizes())
        checked.append(entry.first);
    for (const QString &name : pictures::kAll)
        QVERIFY2(checked.contains(name), qPrintable(name + " has no expected size here"));
    for (const int size : pictures::kIconSizes)
        QVERIFY(checked.contains(pictures::iconRaster(size)));

    // Nothing travels in the resources that the program does not name.
    QDirIterator it(QStringLiteral(":/pictures"), QDir::Files, QDirIterator::Subdirectories);
    int shipped = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        ++shipped;
        QVERIFY2(checked.contains(file), qPrintable(file + " is shipped but not named"));
    }
    QCOMPARE(shipped, checked.size());
}

void TestPictures::iconRastersAreMadeFromTheirSources_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("source");
    for (const int size : pictures::kIconSizes)
        QTest::addRow("%d", size) << size
                                  << QStringLiteral(KELVARO_SOURCE_DIR "/assets/pictures/%1")
                                         .arg(size > 16 ? "icon.svg" : "icon-16.svg");
}

// The committed rasters must be what the script makes of the vector sources
// now; a source changed without running assets/pictures/tools/icon-rasters.sh
// fails here.
void TestPictures::iconRastersAreMadeFromTheirSources() {
    QFETCH(int, size);
    QFETCH(QString, source);
    const QImage raster(pictures::iconRaster(size));
    QCOMPARE(raster.size(), QSize(size, size));
    const auto [largest, mean] = difference(raster, renderVector(source, raster.size()));
    QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
    QVERIFY2(mean < 0.5, qPrintable(QString::number(mean)));
}

void TestPictures::windowIconOffersEverySize() {
    const QIcon icon = look::windowIcon();
    QList<QSize> expected;
    for (const int size : pictures::kIconSizes)
        expected.append(QSize(size, size));
    QCOMPARE(icon.availableSizes(), expected);

    // Each size comes from its own raster, not from a neighbour scaled.
    for (const int size : pictures::kIconSizes) {
        const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(difference(shown, QImage(pictures::iconRaster(size))).first, 0);
    }
    // A title bar on a screen of double density asks for twice the pixels.
    QCOMPARE(icon.pixmap(QSize(32, 32), 2.0).toImage().size(), QSize(64, 64));
}

void TestPictures::imageBoxDrawsFromTheVectorOnDenseScreens_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Sizes as the windows show them, most of them stretched out of proportion.
    QTest::addRow("menu background") << pictures::kMenuBackground << QSize(721, 505);
    QTest::addRow("banner") << pictures::kBanner << QSize(529, 81);
    QTest::addRow("smiling face") << pictures::kSmilingFace << QSize(153, 129);
    QTest::addRow("frowning face") << pictures::kFrowningFace << QSize(153, 129);
    QTest::addRow("apple in a grid cell") << pictures::kApple << QSize(47, 39);
    QTest::addRow("fish in the choice") << pictures::kFish << QSize(73, 57);
}

void TestPictures::imageBoxDrawsFromTheVectorOnDenseScreens() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QWidget window;
    window.resize(size);
    ImageBox box(QStringLiteral("Image1"), QRect(QPoint(), size), &window);
    box.setPicture(path);

    for (const qreal ratio : {1.0, 2.0}) {
        const QImage shown = shownAt(box, ratio);
        const QImage sharp = renderVector(path, size * ratio);
        QCOMPARE(shown.size(), sharp.size());
        const double mean = difference(shown, sharp).second;
        QVERIFY2(mean < 0.5, qPrintable(QStringLiteral("x%1: %2").arg(ratio).arg(mean)));
        if (ratio > 1) {
            // The same picture drawn at single density and enlarged, as a
            // cached pixmap would show it, is measurably different: the
            // comparison above can tell blur from sharpness.
            const QImage blurred =
                renderVector(path, size)
                    .scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(difference(blurred, sharp).second > 4 * std::max(mean, 0.1));
        }
    }
}

void TestPictures::buttonPicturesDrawFromTheVectorOnDenseScreens() {
    for (const QString &path :
         {pictures::kBack, pictures::kTrafficLight, pictures::kCheckMark, pictures::kShuffle,
          pictures::kStartCounting, pictures::kStopCounting}) {
        const PictureButton button(QStringLiteral("Command1"), QStringLiteral("رجوع"), path,
                                   QRect(0, 0, 105, 57), look::kWindowColour, nullptr);
        QCOMPARE(button.iconSize(), QSize(32, 32));
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage shown = button.icon().pixmap(button.iconSize(), ratio).toImage();
            const QImage sharp = renderVector(path, button.iconSize() * ratio);
            QCOMPARE(shown.size(), sharp.size());
            QVERIFY2(difference(shown, sharp).second < 0.5, qPrintable(path));
        }
    }
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
