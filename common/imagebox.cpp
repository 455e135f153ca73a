#include "imagebox.h"

#include <QPainter>
#include <QSvgRenderer>

#include <utility>

ImageBox::ImageBox(const QString &name, const QRect &geometry, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBox::setPicture(const QString &path) {
    delete vector_;
    vector_ = nullptr;
    raster_ = QImage();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto *renderer = new QSvgRenderer(path, this);
        if (renderer->isValid()) {
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
            vector_ = renderer;
        } else {
            delete renderer;
        }
    } else {
        raster_.load(path);
    }
    update();
}

bool ImageBox::hasPicture() const {
    return vector_ || !raster_.isNull();
}

void ImageBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (vector_)
        vector_->render(&painter, rect());
    else if (!raster_.isNull())
        painter.drawImage(rect(), raster_);
}
