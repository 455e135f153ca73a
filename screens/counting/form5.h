/*
 * Forward declarations are enough here because the window holds its button and player only as
 * pointers.
 */
#pragma once

#include "screenwindow.h"

class MediaPlayer;
class PictureButton;

// The counting screen.
class Form5 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form5(QWidget *owner);

    void Command4_Click();

private:
    PictureButton *Command4;
    MediaPlayer *MediaPlayer1;
};
