#pragma once

#include "controlarray.h"
#include "screenwindow.h"

class ImageBox;
class QLabel;

// The read-me screen: a banner, instructions and the credits. It has no logic
// of its own and is closed with its title bar's close button.
class ReadMeWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit ReadMeWindow(QWidget *owner);

private:
    ImageBox *banner;
    // The heading, the instructions and the credits (Label1), by the design's indices.
    ControlArray<QLabel> textLabels;
};
