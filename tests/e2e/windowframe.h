#pragma once

#include "desktop.h"

#include <QMargins>
#include <QRect>

// The window manager's frames around the program's windows, read as it
// announces them (_NET_FRAME_EXTENTS) and as it draws them.
namespace desktop {

// The frame the window manager put around the window: its borders and title bar.
QMargins frameExtents(WindowId window);

// The window as the user sees it: its client area with the frame's borders and
// title bar around it (the frame window itself may be larger, for shadows and
// the invisible edges that resize it).
QRect visibleFrame(WindowId window);

// Where the window manager drew the title's text in the title bar, on the
// screen: the columns of its first run of dark pixels from the left (buttons
// further right are left out). An empty span when none is seen.
struct Span {
    int left = 0;
    int right = -1;
    bool isEmpty() const { return right < left; }
};
Span titleTextSpan(WindowId window);

// Saves a screenshot of the window as the desktop shows it, frame and title
// bar included and nothing around it, under the build's screenshot folder.
void screenshotFrame(const QString &name, WindowId window);

} // namespace desktop
