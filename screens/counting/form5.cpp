#include "form5.h"

#include "look.h"
#include "picturebutton.h"
#include "pictures.h"
#include "sound/mediaplayer.h"
#include "twips.h"

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(81, u' ') + QStringLiteral("تعلم الأعداد");
    d.clientSize = twipsSize(12000, 9270);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

} // namespace

Form5::Form5(QWidget *owner) : ScreenWindow(QStringLiteral("Form5"), design(), owner) {
    Command4 = new PictureButton(QStringLiteral("Command4"), QStringLiteral("رجــــــــوع"),
                                 pictures::kBack, twipsRect(600, 7920, 1575, 855),
                                 look::kWindowColour, this);
    // This button reads left to right, unlike the rest of the window.
    Command4->setLayoutDirection(Qt::LeftToRight);
    MediaPlayer1 = new MediaPlayer(this);

    connect(Command4, &PictureButton::clicked, this, &Form5::Command4_Click);
}

void Form5::Command4_Click() {
    back();
}
