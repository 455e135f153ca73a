#include "form4.h"

#include "look.h"
#include "picturebutton.h"
#include "pictures.h"
#include "sound/mediaplayer.h"
#include "twips.h"

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(89, u' ') + QStringLiteral("الـــجــمـــع والــــطــــرح");
    d.clientSize = twipsSize(12465, 8880);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

} // namespace

Form4::Form4(QWidget *owner) : ScreenWindow(QStringLiteral("Form4"), design(), owner) {
    Command1 = new PictureButton(QStringLiteral("Command1"), QStringLiteral("رجـــــوع"),
                                 pictures::kTrafficLight, twipsRect(8160, 7560, 1695, 855),
                                 look::kWindowColour, this);
    MediaPlayer1 = new MediaPlayer(this);

    connect(Command1, &PictureButton::clicked, this, &Form4::Command1_Click);
}

void Form4::Command1_Click() {
    back();
}
