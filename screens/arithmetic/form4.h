#pragma once

#include "screenwindow.h"

class MediaPlayer;
class PictureButton;

// The addition-and-subtraction screen.
class Form4 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form4(QWidget *owner);

    void Command1_Click();

private:
    PictureButton *Command1;
    MediaPlayer *MediaPlayer1;
};
