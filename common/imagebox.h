#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

// A picture as image boxes hold it: read once and shared by every box that
// shows it, so that handing it to fifty boxes copies no pixels. Two handles
// compare equal when they share the same picture.
class Picture {
public:
    Picture() = default;

    // The picture of a file or resource path, read when it is first needed.
    static Picture fromPath(const QString &path);
    // A picture already decoded; the image's pixels are shared, not copied.
    static Picture fromImage(const QImage &image);

    // True for no picture at all and for a path that could not be read.
    bool isNull() const;

    // The picture stretched to `pixels` device pixels. Small drawings are kept
    // in Qt's pixmap cache under the picture's name, so that many boxes of one
    // size draw their shared picture once.
    QPixmap render(QSize pixels) const;

    friend bool operator==(const Picture &a, const Picture &b) { return a.d_ == b.d_; }

private:
    struct Data;
    std::shared_ptr<Data> d_;
};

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
    // Shows a picture that other boxes may share. Giving the box the picture it
    // already shows changes nothing and repaints nothing.
    void setPicture(const Picture &picture);
    void setImage(const QImage &image);

    const Picture &picture() const { return picture_; }
    bool hasPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture picture_;
    // The picture as last drawn, at the box's size in device pixels.
    QPixmap shown_;
};
