/*
 * Builds a resizable window with one back button, whose click reaches back() through
 * Command3_Click.
 */
#include "form7.h"

#include "look.h"
#include "picturebutton.h"
#include "pictures.h"
#include "sound/mediaplayer.h"
#include "twips.h"

namespace {

WindowDesign design() {
    WindowDesign d;
    // The count comes first in this QString constructor: 69 spaces, so the visible title starts at
    // the 70th character.
    d.caption = QString(69, u' ') + QStringLiteral("اختبار على جدول الضرب");
    d.clientSize = twipsSize(12435, 9240);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

} // namespace

Form7::Form7(QWidget *owner) : ScreenWindow(QStringLiteral("Form7"), design(), owner) {
    // In twips the button ends at 8040 + 855 = 8895, inside the 9240 client height.
    Command3 = new PictureButton(QStringLiteral("Command3"), QStringLiteral("رجــــــــوع"),
                                 pictures::kBack, twipsRect(8640, 8040, 1575, 855),
                                 look::kWindowColour, this);
    MediaPlayer1 = new MediaPlayer(this);

    connect(Command3, &PictureButton::clicked, this, &Form7::Command3_Click);
}

void Form7::Command3_Click() {
    back();
}
