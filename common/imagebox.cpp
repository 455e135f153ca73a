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

// Resources cannot change while the program runs, so their path names the
// picture; a file is named afresh at every loading, as it may have changed.
QString pictureKey(const QString &path) {
    static quint64 loadings = 0;
    if (path.startsWith(u':'))
        return path;
    return QStringLiteral("file %1 ").arg(++loadings) + path;
}

} // namespace

ImageBox::ImageBox(const QString &name, const QRect &geometry, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBox::setPicture(const QString &path) {
    delete vector_;
    vector_ = nullptr;
    raster_ = QImage();
    cacheKey_.clear();
    shown_ = QPixmap();
    pending_ = path;
    update();
}

void ImageBox::load() const {
    if (pending_.isEmpty())
        return;
    const QString path = std::exchange(pending_, QString());
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto *renderer = new QSvgRenderer(path, const_cast<ImageBox *>(this));
        if (renderer->isValid()) {
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
            vector_ = renderer;
        } else {
            delete renderer;
        }
    } else {
        raster_.load(path);
    }
    if (vector_ || !raster_.isNull())
        cacheKey_ = pictureKey(path);
}

bool ImageBox::hasPicture() const {
    load();
    return vector_ || !raster_.isNull();
}

QPixmap ImageBox::render(QSize pixels) const {
    const bool shared = qsizetype(pixels.width()) * pixels.height() <= kSharedPixels;
    const QString key =
        QStringLiteral("%1 %2x%3").arg(cacheKey_).arg(pixels.width()).arg(pixels.height());
    QPixmap drawn;
    if (shared && QPixmapCache::find(key, &drawn))
        return drawn;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (vector_)
        vector_->render(&painter, QRectF(QPointF(0, 0), pixels));
    else
        painter.drawImage(QRect(QPoint(0, 0), pixels), raster_);
    painter.end();
    drawn = QPixmap::fromImage(std::move(image));
    if (shared)
        QPixmapCache::insert(key, drawn);
    return drawn;
}

void ImageBox::paintEvent(QPaintEvent *) {
    load();
    if (cacheKey_.isEmpty())
        return;
    QPainter painter(this);
    // The box's size in the pixels of what it is drawn on: the screen, at the
    // screen's density, or an image of any resolution.
    const QSize pixels = painter.deviceTransform().mapRect(QRectF(rect())).size().toSize();
    if (shown_.size() != pixels)
        shown_ = render(pixels);
    painter.drawPixmap(rect(), shown_);
}
