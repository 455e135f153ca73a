#include "imagebox.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <utility>

namespace {

// Drawn pictures up to this many device pixels are shared by every box that
// shows the same picture at the same size (a grid of fifty cells draws its
// picture once); larger ones, such as a window's background, are kept only by
// their box, for its repaints.
constexpr qsizetype kSharedPixels = 256 * 256;

// Names a picture in the cache of drawn pictures. Resources cannot change while
// the program runs, so their path names the picture; anything else is named
// afresh at every reading, as a file may have changed.
QString pictureKey(const QString &path) {
    static quint64 readings = 0;
    if (path.startsWith(u':'))
        return path;
    return QStringLiteral("picture %1 ").arg(++readings) + path;
}

} // namespace

struct Picture::Data {
    void load() {
        if (pending.isEmpty())
            return;
        const QString path = std::exchange(pending, QString());
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            auto renderer = std::make_unique<QSvgRenderer>(path);
            if (renderer->isValid()) {
                renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
                vector = std::move(renderer);
            }
        } else {
            raster.load(path);
        }
        if (vector || !raster.isNull())
            cacheKey = pictureKey(path);
    }

    QString pending;
    std::unique_ptr<QSvgRenderer> vector;
    QImage raster;
    // Empty when there is no picture.
    QString cacheKey;
};

Picture Picture::fromPath(const QString &path) {
    Picture picture;
    picture.d_ = std::make_shared<Data>();
    picture.d_->pending = path;
    return picture;
}

Picture Picture::fromImage(const QImage &image) {
    Picture picture;
    picture.d_ = std::make_shared<Data>();
    picture.d_->raster = image;
    if (!image.isNull())
        picture.d_->cacheKey = pictureKey(QStringLiteral("image"));
    return picture;
}

bool Picture::isNull() const {
    if (!d_)
        return true;
    d_->load();
    return d_->cacheKey.isEmpty();
}

QPixmap Picture::render(QSize pixels) const {
    if (isNull() || pixels.isEmpty())
        return {};
    const bool shared = qsizetype(pixels.width()) * pixels.height() <= kSharedPixels;
    const QString key =
        QStringLiteral("%1 %2x%3").arg(d_->cacheKey).arg(pixels.width()).arg(pixels.height());
    QPixmap drawn;
    if (shared && QPixmapCache::find(key, &drawn))
        return drawn;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (d_->vector)
        d_->vector->render(&painter, QRectF(QPointF(0, 0), pixels));
    else
        painter.drawImage(QRect(QPoint(0, 0), pixels), d_->raster);
    painter.end();
    drawn = QPixmap::fromImage(std::move(image));
    if (shared)
        QPixmapCache::insert(key, drawn);
    return drawn;
}

ImageBox::ImageBox(const QString &name, const QRect &geometry, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBox::setPicture(const QString &path) {
    setPicture(Picture::fromPath(path));
}

void ImageBox::setPicture(const Picture &picture) {
    if (picture == picture_)
        return;
    picture_ = picture;
    shown_ = QPixmap();
    update();
}

void ImageBox::setImage(const QImage &image) {
    setPicture(Picture::fromImage(image));
}

bool ImageBox::hasPicture() const {
    return !picture_.isNull();
}

void ImageBox::paintEvent(QPaintEvent *) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // The box's size in the pixels of what it is drawn on: the screen, at the
    // screen's density, or an image of any resolution.
    const QSize pixels = painter.deviceTransform().mapRect(QRectF(rect())).size().toSize();
    if (shown_.size() != pixels)
        shown_ = picture_.render(pixels);
    painter.drawPixmap(rect(), shown_);
}
