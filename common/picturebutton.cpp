/*
 * Turns a QToolButton into a captioned picture button, entirely in its constructor.
 */
#include "picturebutton.h"

#include "look.h"

#include <QIcon>

PictureButton::PictureButton(const QString &name, const QString &caption, const QString &picture,
                             const QRect &geometry, const QColor &background, QWidget *parent)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIcon(QIcon(picture));
    setIconSize(QSize(32, 32));
    setGeometry(geometry);
    // A QToolButton takes focus only by Tab by default; StrongFocus adds clicks.
    setFocusPolicy(Qt::StrongFocus);
    look::setBackground(this, background);
}
