#pragma once

#include "wmfbuilder.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Small picture files made from images, for the loader's tests and the
// fuzzer's seeds: each format written by a writer of ours or Qt's.

// The image as Qt's writer for `format` writes it.
QByteArray written(const QImage &image, const QByteArray &format);

// An image whose left half is `left` and right half `right`.
QImage halves(QSize size, QRgb left, QRgb right);

// A GIF of at most four colours.
QByteArray gifFile(const QImage &image);

// An icon file with one 24-bit bitmap image (and its empty mask) per picture.
QByteArray icoFile(const QList<QImage> &images);

// A progressive JPEG, written in several scans.
QByteArray progressiveJpegFile(const QImage &image);

// The JPEG with an Exif block that gives its orientation (6: the camera was
// turned a quarter clockwise), in big- or little-endian order.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool bigEndian = false);

// The JPEG with its last scan given `times` more times before its end: each
// costs the decoder a pass over the whole picture.
QByteArray withLastScanRepeated(const QByteArray &jpeg, int times);

// A metafile's drawing: a red rectangle on the left half of a 200 x 100 frame,
// to be written plain or placeable.
WmfBuilder halfRedDrawing();

// A metafile whose one bitmap record says its picture is 100000 x 100000
// pixels, though it carries only the pixels of 2 x 2.
QByteArray wmfOfHugeBitmap();

// Writes the bytes to a new file at `path`; false, with `error` given when
// asked, when the file cannot be written whole.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// A bitmap of `width` x `height` pixels of one bit, its rows striped red and
// blue, laid out directly: for bitmaps too large to go through QImage.
QByteArray stripedOneBitDib(int width, int height);

// The image, of at most 16 colours, as a run-length bitmap of 8 bits (RLE8)
// or 4 bits (RLE4) a pixel, with a colour table of the image's colours.
QByteArray runLengthDib(const QImage &image, int bits);

// A metafile of `brushes` pattern brushes, each a bitmap of 8192 x 4096
// pixels, each drawn over the whole of its 2048 x 1024 picture.
QByteArray wmfOfLargePatterns(int brushes);

// A metafile of `count` ellipses the size of its 2048 x 2048 picture, each
// filled with a pattern of 3 x 3 pixels and outlined with a dashed pen.
QByteArray wmfOfTexturedEllipses(int count);

// A metafile of `characters` Arabic letters (code page 1256) in lines of
// 1000, drawn over its 2048 x 2048 picture.
QByteArray wmfOfArabicText(int characters);

// The JPEG with a frame header claiming width x height, every component at
// full resolution, in place of its own, which follows its first scan instead.
QByteArray withFrameClaimedFirst(const QByteArray &jpeg, quint16 width, quint16 height);
