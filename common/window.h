#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QWidget;

// How a window of the design looks and behaves as a whole.
struct WindowDesign {
    QString caption;
    QSize clientSize; // pixels
    bool sizable = true;
    bool controlBox = false; // system menu with close (and minimize) buttons
    bool minimizeButton = false;
    bool movable = false;
    QColor background;
};

// Gives a top-level window its caption, client size, border, buttons and
// background, and centres it on the screen whenever it is shown.
void applyWindowDesign(QWidget *window, const WindowDesign &design);

// Centres the window (its client area) on the screen it is on.
void centreOnScreen(QWidget *window);
