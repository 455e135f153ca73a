#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QSvgRenderer;

// An image control: shows its picture stretched to the whole box. Vector
// pictures are drawn from the vector at the screen's own density, so they stay
// sharp on high-density screens; other pictures are scaled smoothly.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    ImageBox(const QString &name, const QRect &geometry, QWidget *parent);

    // Takes the picture from a file or resource path; an unreadable path leaves
    // the box empty. The file is read when the picture is first needed, so a
    // window's pictures cost nothing until it is drawn.
    void setPicture(const QString &path);
    bool hasPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load() const;
    QPixmap render(QSize pixels) const;

    mutable QString pending_;
    mutable QSvgRenderer *vector_ = nullptr;
    mutable QImage raster_;
    // Names the picture in the cache of drawn pictures; empty when there is none.
    mutable QString cacheKey_;
    // The picture as last drawn, at the box's size in device pixels.
    QPixmap shown_;
};
