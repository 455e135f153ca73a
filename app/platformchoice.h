#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// The windows keep their place, their frame and their title bar through hints
// that only an X11 window manager reads (Motif hints, placement by the frame).
// On a Wayland desktop that also runs XWayland, the program therefore asks Qt
// for its X11 platform, unless the user has chosen a platform.
namespace platformchoice {

// The platform to ask Qt for before the application object exists (a value for
// QT_QPA_PLATFORM): X11 ("xcb", then "wayland" should X11 fail) when
// the session offers both Wayland (WAYLAND_DISPLAY, or XDG_SESSION_TYPE
// "wayland") and X11 (DISPLAY) and neither QT_QPA_PLATFORM nor a -platform
// argument names one; otherwise empty, and Qt chooses as it always does.
QByteArray platformToRequest(const QProcessEnvironment &environment, const QStringList &arguments);

} // namespace platformchoice
