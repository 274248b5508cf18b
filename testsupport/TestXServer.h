#pragma once

// Tests in a real window (Qt's xcb platform on an X server, see
// RanOnFramedScreen): what the X server itself holds, in the screen's
// device pixels, rather than what Qt believes: a window's place, what the
// screen shows, the window manager asked as a user asks it, and the real
// pointer moved and clicked through the server's XTEST extension, so that
// the program gets the events a user's mouse gives it, by the same road.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>

#include <xcb/xcb.h>

class QWidget;

namespace trvtest {

// Qt's connection to the X server; none when not on one.
xcb_connection_t* XConnection();

// The server's atom of Name.
xcb_atom_t XAtom(const char* Name);

// Where the X window W lies on the screen, border included, in device
// pixels; empty when the server has no such window.
QRect XServerGeometry(xcb_window_t W);

// The top-level X window that holds Window: the window manager's frame once
// it framed it, else Window's own.
xcb_window_t XOuterWindow(const QWidget& Window);

// Whether the X window W shows on the screen (a window destroyed does not).
bool XViewable(xcb_window_t W);

// What the screen shows of Area of the X window W (device pixels from its
// top-left corner), read back from the server; fails the test and gives a
// null image when it cannot be read.
QImage XServerPixels(xcb_window_t W, const QRect& Area);

// Asks the window manager for what a user does with the mouse on Window's
// frame: a client message of Type about Window to the root window, as a
// pager or the frame's own title bar sends it (Data says from whose side).
void AskWindowManager(const QWidget& Window, const char* Type, const std::array<uint32_t, 5>& Data);

// The real pointer: moved to At (device pixels of the screen), a button
// (1 left, 2 middle, 3 right) pressed or released where it is, through
// XTEST. The events reach the program as a user's do: wait for them.
// Fails the test when the server has no XTEST.
void XMovePointer(QPoint At);
void XPressButton(int Button, bool Down);

} // namespace trvtest
