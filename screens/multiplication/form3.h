#pragma once

#include "screenwindow.h"

class MediaPlayer;
class PictureButton;

// The multiplication-table screen.
class Form3 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form3(QWidget *owner);

    void Command3_Click();

private:
    PictureButton *Command3;
    MediaPlayer *MediaPlayer1;
};
