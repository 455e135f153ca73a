#pragma once

#include <QColor>
#include <QMargins>
#include <QRect>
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
// background, and centres it on the screen, frame and title bar included,
// whenever it is shown.
void applyWindowDesign(QWidget *window, const WindowDesign &design);

// The title a window shows for its caption. The leading blanks of a caption
// push it towards the right of a left-to-right title bar; a caption that
// starts with Arabic letters would be laid out right to left with its blanks
// at its right, so it is preceded by a left-to-right mark (U+200E).
QString displayedTitle(const QString &caption);

// Where a window's frame (client area, borders and title bar) goes in the
// screen's free area: centred along each side where it fits. Where it is
// larger than the area, its top stays at the area's top, so that the title bar
// and the first rows stay in reach, and a right-to-left window keeps its right
// edge at the area's right, where its first commands and options stand (a
// left-to-right one its left edge at the left).
QRect placedFrame(QSize frame, const QRect &area, Qt::LayoutDirection direction);

// Where a window manager puts the frame of a window that asks for a place:
// around the client area kept at that place (static gravity, as X11 window
// managers do), or with the frame's own top-left corner there (weston's).
enum class FramePlacement { ClientKeptInPlace, FrameAtPlaceAsked };

// The frame a window will be given, and how it is placed.
struct ExpectedFrame {
    QMargins margins;
    FramePlacement placement = FramePlacement::ClientKeptInPlace;
};

// The place to ask for, so that the frame `frame` around the client area
// ends up as `outer`.
QPoint placeToAsk(const QRect &outer, const QMargins &frame, FramePlacement placement);

// Places the window, with a frame of the given margins around its client
// area, on the screen it is on (placedFrame).
void centreOnScreen(QWidget *window, const QMargins &frame,
                    FramePlacement placement = FramePlacement::ClientKeptInPlace);
