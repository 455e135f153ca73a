#pragma once

#include <QPoint>
#include <QtGlobal>

#include <initializer_list>

// Pointer and key events put straight into the X server through its XTEST
// extension, on a connection of their own: no process per event, so that a
// test can send thousands of them in a few seconds. They are the same events
// as xdotool's (real input as the window manager and the program see it).
// Every call sends at once; sync() waits until the server has taken all.
namespace fastinput {

// Whether the display offers XTEST (the first call connects).
bool available();

void moveTo(QPoint screenPoint);
// Buttons as X numbers them: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
void press(int button);
void release(int button);
// A press and a release (one notch of the wheel for 4 and 5).
void tap(int button);

// Keys by their X keysym (0xff1b Escape, 0xff0d Return, 'a', '7', ...). A
// keysym that the keyboard map has on its second level is sent with Shift.
void keyDown(quint32 keysym);
void keyUp(quint32 keysym);
void tapKey(quint32 keysym);
// Keys pressed together, in order, and released in the reverse order
// (e.g. {Alt_L, F4}).
void chord(std::initializer_list<quint32> keysyms);

// Releases every button and the modifiers that this connection may have left
// pressed.
void releaseAll();

// Returns once the server has processed every event sent so far.
void sync();

// Whether another client holds the pointer grabbed now (a drag or a popup
// under way), found by trying to grab it for a moment.
bool pointerGrabbed();

namespace keysym {
constexpr quint32 Escape = 0xff1b;
constexpr quint32 Return = 0xff0d;
constexpr quint32 Tab = 0xff09;
constexpr quint32 BackSpace = 0xff08;
constexpr quint32 Space = 0x20;
constexpr quint32 F4 = 0xffc1;
constexpr quint32 AltL = 0xffe9;
constexpr quint32 ShiftL = 0xffe1;
constexpr quint32 ControlL = 0xffe3;
} // namespace keysym

} // namespace fastinput
