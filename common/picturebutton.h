#pragma once

#include <QColor>
#include <QToolButton>

// A push button that shows a picture above its caption.
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    PictureButton(const QString &name, const QString &caption, const QString &picture,
                  const QRect &geometry, const QColor &background, QWidget *parent);
};
