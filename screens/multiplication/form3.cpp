/*
 * Builds a fixed-size window with one back button, whose click runs a slot that hands over to
 * back().
 */
#include "form3.h"

#include "look.h"
#include "picturebutton.h"
#include "pictures.h"
#include "sound/mediaplayer.h"
#include "twips.h"

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(90, u' ') + QStringLiteral("جـــــدول الـــضـــرب");
    // Twips are 1/1440 inch, so at 96 dpi this is 829 by 646 pixels.
    d.clientSize = twipsSize(12435, 9690);
    d.sizable = false;
    d.background = look::kWindowColour;
    return d;
}

} // namespace

Form3::Form3(QWidget *owner) : ScreenWindow(QStringLiteral("Form3"), design(), owner) {
    Command3 = new PictureButton(QStringLiteral("Command3"), QStringLiteral("رجــــــــوع"),
                                 pictures::kBack, twipsRect(9480, 8760, 1335, 735),
                                 look::kWindowColour, this);
    MediaPlayer1 = new MediaPlayer(this);

    // Must come after Command3 is created, since connect reads that pointer here.
    connect(Command3, &PictureButton::clicked, this, &Form3::Command3_Click);
}

void Form3::Command3_Click() {
    back();
}
