#pragma once

#include "controlarray.h"
#include "screenwindow.h"

class ImageBox;
class QLabel;

// The read-me screen: a banner, instructions and the credits. It has no logic
// of its own and is closed with its title bar's close button.
class Form6 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form6(QWidget *owner);

private:
    ImageBox *Image1;
    ControlArray<QLabel> Label1;
};
