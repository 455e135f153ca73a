#pragma once

#include "screenwindow.h"

class MediaPlayer;
class PictureButton;

// The multiplication-table test screen.
class Form7 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form7(QWidget *owner);

    void Command3_Click();

private:
    PictureButton *Command3;
    MediaPlayer *MediaPlayer1;
};
