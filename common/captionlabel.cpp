/*
 * Sets the text before signalling, so a handler already reads the new caption.
 */
#include "captionlabel.h"

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent) {}

void CaptionLabel::setCaption(const QString &caption) {
    if (caption == text())
        return;
    setText(caption);
    emit change();
}
