#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The test desktop, driven through the X tools a person's input would go
// through: xdotool for real pointer and key events, xwininfo and xprop to read
// windows as the window manager sees them, ImageMagick's import for screenshots.
namespace desktop {

using WindowId = quint64;

// Runs a tool and returns what it printed; a failure to start or a time-out gives "".
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000);

// The visible windows whose name matches the regular expression.
QList<WindowId> windowsNamed(const QString &pattern);

// Waits until a visible window matches the pattern; 0 when none came in time.
WindowId waitForWindow(const QString &pattern, int timeoutMs);

// Waits until the window is gone (destroyed or unmapped).
bool waitForWindowGone(WindowId window, int timeoutMs);

bool exists(WindowId window);
QString name(WindowId window);

// The window's client area on the screen.
QRect geometry(WindowId window);

// The window that this one is transient for (its owner), or 0.
WindowId transientFor(WindowId window);

// The sizes of the icon images the window offers the desktop (_NET_WM_ICON).
QList<QSize> iconSizes(WindowId window);

void click(QPoint screenPoint);
// Presses the left button at `from`, moves to `to` and releases, holding the
// window manager's move modifiers (Alt and Super) when asked.
void drag(QPoint from, QPoint to, bool withAlt);
void key(const QString &keys);

// Waits until the window's client area shows more than one colour, that is,
// until the program has drawn it; false when that did not happen in time.
bool waitUntilDrawn(WindowId window, int timeoutMs);

// Saves a screenshot of the whole screen under the build's screenshot folder.
void screenshot(const QString &name);
// Saves a screenshot of one window with its frame and title bar.
void screenshotWindow(const QString &name, WindowId window);

} // namespace desktop
