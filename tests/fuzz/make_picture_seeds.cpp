// Writes the picture loader fuzzer's seed corpus into the folder given: a
// small file of each format the loader reads, made by our own writers.
#include "picturefiles.h"
#include "seedfiles.h"
#include "wmfbuilder.h"

#include <QGuiApplication>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage image = halves({12, 6}, qRgb(255, 0, 0), qRgb(0, 0, 255));
    QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("picture.bmp"), written(image, "bmp")},
        {QStringLiteral("picture.jpg"), written(image, "jpeg")},
        // The loader reads a JPEG's scans and its Exif orientation too.
        {QStringLiteral("progressive.jpg"), progressiveJpegFile(image)},
        {QStringLiteral("turned.jpg"), withExifOrientation(written(image, "jpeg"), 6)},
        {QStringLiteral("picture.gif"), gifFile(image)},
        {QStringLiteral("picture.ico"),
         icoFile({halves({16, 16}, qRgb(0, 255, 0), qRgb(0, 0, 0)), image})},
    };
    files.append(sampleMetafiles().first());
    return writeSeeds(argc, argv, files);
}
