#include "pictureloader.h"

#include <QFileInfo>
#include <QImageReader>

namespace pictureloader {

Result loadPicture(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return {{}, Refusal::Unreadable};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "ico" && format != "gif" && format != "jpeg")
        return {{}, Refusal::UnknownFormat};
    reader.setAutoDetectImageFormat(false);
    reader.setFormat(format);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() * 4 > kMaxDecodedBytes)
        return {{}, size.isValid() ? Refusal::TooLarge : Refusal::Damaged};
    QImage image = reader.read();
    if (image.isNull())
        return {{}, Refusal::Damaged};
    return {image, Refusal::None};
}

} // namespace pictureloader
