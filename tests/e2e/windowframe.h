#pragma once

#include "desktop.h"

#include <QMargins>
#include <QRect>

#include <memory>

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

// The part of the screen that the window manager leaves to windows (its
// _NET_WORKAREA): the screen less the panels along its edges.
QRect workArea();

struct XConnection;

// A panel along the top or the bottom of the screen, as a desktop's taskbar:
// a dock window that reserves its strip (_NET_WM_STRUT_PARTIAL), so that the
// window manager leaves the strip out of the work area. It lasts as long as
// the object, on a connection of its own.
class Panel {
public:
    // Waits until the window manager has taken the strip out of the work area.
    Panel(bool atBottom, int thickness);
    ~Panel();
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    bool isReserved() const { return reserved_; }
    QRect strip() const { return strip_; }

    // The panel the environment asks for: KELVARO_E2E_PANEL=bottom:40 or
    // top:32; none when it is not set.
    static std::unique_ptr<Panel> fromEnvironment();

private:
    std::unique_ptr<XConnection> x_;
    QRect strip_;
    bool reserved_ = false;
};

} // namespace desktop
