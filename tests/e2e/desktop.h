#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <limits>

class QWidget;

// The test desktop. Windows are read as the window manager sees them through
// the driver's own X connection (names, places, properties, pixels), so that
// reading them costs no process and stays quick on a busy machine; input goes
// through xdotool, as real pointer and key events.
//
// Every run gets a temporary folder of its own (TMPDIR, for the driver and all
// it starts), removed when the run ends.
class QProcess;

namespace desktop {

using WindowId = quint64;

// Runs a tool and returns what it printed; a failure to start or a time-out gives "".
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000);

// The environment for the program under test: the driver's own, less its
// off-screen platform, so that the program opens its windows on the desktop.
QProcessEnvironment programEnvironment();
// Kills a process that still runs, and waits for it to end.
void stopProcess(QProcess &process);
// What follows `prefix` on the first line, from now on, that a process writes
// starting with it (a peer program reporting "edit 10 20"); "(nothing)" when
// none comes within `timeoutMs`.
QString lineFrom(QProcess &process, const QString &prefix, int timeoutMs);

// Windows

// The visible windows whose name (its _NET_WM_NAME, else WM_NAME) matches the
// regular expression.
QList<WindowId> windowsNamed(const QString &pattern);
// A pattern that matches exactly this name.
QString exactName(const QString &name);

// Waits until a visible window matches the pattern; 0 when none came in time.
WindowId waitForWindow(const QString &pattern, int timeoutMs);

// Waits until the window is gone (destroyed or unmapped).
bool waitForWindowGone(WindowId window, int timeoutMs);

// Whether the window is mapped and viewable.
bool exists(WindowId window);
// Whether the window is a popup: placed by its client, passed over by the
// window manager (override-redirect).
bool isPopup(WindowId window);
QString name(WindowId window);

// The window's client area on the screen.
QRect geometry(WindowId window);
// The window manager's frame around the window (its title bar and borders),
// the window itself when it has none.
WindowId frameOf(WindowId window);
QRect frameGeometry(WindowId window);
// The window's parent in the tree: the root, a window manager's frame, or,
// for a native child widget, the window it lies in. 0 if it is gone.
WindowId parentOf(WindowId window);
// The window's children that are mapped and viewable: none for a window whose
// controls are drawn into it, one for each control that has a native window.
QList<WindowId> viewableChildren(WindowId window);

// The window that this one is transient for (its owner), or 0.
WindowId transientFor(WindowId window);

// The sizes of the icon images the window offers the desktop (_NET_WM_ICON).
QList<QSize> iconSizes(WindowId window);
// The icon image of that size, or a null image.
QImage icon(WindowId window, QSize size);

// What the window asks of the window manager through _MOTIF_WM_HINTS; all
// zero when the window sets none.
struct MotifHints {
    bool present = false;
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    friend bool operator==(const MotifHints &, const MotifHints &) = default;
};
MotifHints motifHints(WindowId window);
// Bits of MotifHints.
enum : quint32 {
    MotifFunctionsGiven = 1,
    MotifDecorationsGiven = 2,
    MotifFunctionAll = 1,
    MotifFunctionResize = 2,
    MotifFunctionMove = 4,
    MotifFunctionMinimize = 8,
    MotifFunctionMaximize = 16,
    MotifFunctionClose = 32,
    MotifDecorationAll = 1,
    MotifDecorationBorder = 2,
    MotifDecorationResizeHandle = 4,
    MotifDecorationTitle = 8,
    MotifDecorationMenu = 16,
    MotifDecorationMinimize = 32,
    MotifDecorationMaximize = 64,
};

// A property of atoms read as the atoms' names, e.g. "_NET_WM_STATE" or
// "_NET_WM_ALLOWED_ACTIONS" (what the window manager lets the user do).
QStringList atomNames(WindowId window, const QString &property);
// A property of 32-bit values (CARDINAL, WINDOW, ...) as numbers.
QList<quint32> cardinals(WindowId window, const QString &property);
// A property's bytes as stored; empty when the window has no such property.
QByteArray propertyBytes(WindowId window, const QString &property);

// The window that has the input focus according to the window manager, or 0.
WindowId activeWindow();
QPoint pointerPosition();

// Where a widget lies on the screen: `replicaWidget` belongs to an identical
// replica of the window built by the test (same fonts, style and scale), and
// `window` is the real one on the desktop.
QRect screenRect(WindowId window, const QWidget *replicaWidget);
QPoint screenPoint(WindowId window, const QWidget *replicaWidget, QPoint inWidget);
QPoint screenCenter(WindowId window, const QWidget *replicaWidget);

// Input

void click(QPoint screenPoint);
void key(const QString &keys);
// Types text as key presses (any characters the keyboard map can be given).
void type(const QString &text);

// How a drag moves: the pointer pressed at its start, waiting there, moved in
// even steps with a pause after each, waiting at its end, then released, with
// keys (xdotool names, e.g. "alt") held down throughout.
struct DragPath {
    int steps = 8;
    int pressMs = 150;
    int stepMs = 30;
    int holdMs = 250;
    QStringList keysHeld;
};
void drag(QPoint from, QPoint to, const DragPath &path);
// Presses the left button at `from`, moves to `to` and releases, holding the
// window manager's move modifiers (Alt and Super) when asked.
void drag(QPoint from, QPoint to, bool withAlt);
// Presses `button` at `from`, moves to `to` by way of the middle and releases
// there, with the pauses that a drag between two programs needs to be taken,
// and the key (an xdotool name) held throughout when one is given.
void dragBetweenPrograms(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
                         const QString &keyHeld = QString());
// The same in parts, for tests that look at the screen in the middle of a drag.
void mouseDown(QPoint at);
void mouseMove(QPoint to);
void mouseUp();

// Pixels

// What the window's client area shows now, read from the X server: its own
// pixels and those of the windows inside it, not of other windows over it; a
// null image when it cannot be read.
QImage grab(WindowId window);
// What the screen (or a part of it) shows now: every window, frames included,
// painted from its own pixels in the order they are stacked.
QImage grabScreen();
// The whole screen, in device pixels.
QRect screenGeometry();
QImage grabRect(const QRect &screenRect);

// How far apart two pictures are: the sum of the differences of their colour
// channels; pictures of another size are as far apart as can be.
qint64 imageDistance(const QImage &a, const QImage &b);
// Which of `count` looks a part of the screen shows: `drawn(i)` sets a replica
// to the i-th and returns what it draws there (at the screen's own pixels);
// the index of the one nearest to `shown`, -1 for none.
template <typename Drawn> int nearestLook(const QImage &shown, int count, Drawn drawn) {
    int nearest = -1;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < count; ++i) {
        QImage look = drawn(i);
        look.setDevicePixelRatio(1);
        const qint64 d = imageDistance(shown, look);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Waits until the window's client area shows more than one colour, that is,
// until the program has drawn it; false when that did not happen in time.
bool waitUntilDrawn(WindowId window, int timeoutMs);

// Screenshots

// Saves a screenshot of the whole screen under the build's screenshot folder
// (build/screenshots/NAME.png). The pixels are taken at once; the file is
// written in the background, and every file is written before the run ends.
void screenshot(const QString &name);
// Saves a screenshot of a part of the screen.
void screenshotRect(const QString &name, const QRect &screenRect);
// Saves a screenshot of one window with its frame and title bar.
void screenshotWindow(const QString &name, WindowId window);
// The name with "@2x" appended when the test runs at double density
// (QT_SCALE_FACTOR=2; "@1.5x" at 1.5), and the screen's size ("-1024x768")
// when it is not the usual 1280x1024, so that shots of every run lie side by
// side.
QString densityName(const QString &name);
// Waits until every screenshot taken so far is written.
void finishScreenshots();

// While one of these exists, screenshots taken are kept in memory and written
// only once the last one ends, so that writing them takes no processor time
// from a check that a timer in the program fired on time.
class TimedStretch {
public:
    TimedStretch();
    ~TimedStretch();
    TimedStretch(const TimedStretch &) = delete;
    TimedStretch &operator=(const TimedStretch &) = delete;
};

} // namespace desktop
