// Driving a program's window from outside through X, for the platform tests that
// click in or close a window and the soak run (bench/soak): finding the window by
// its title and sending it mouse clicks and the close request as X events.
//
// Depends on: Xlib only (no test framework: the soak run builds this too).
#pragma once

#include <X11/Xlib.h>

namespace testsupport {

// The first window titled `title` in the tree below `w` (depth first); 0 when there
// is none.
::Window FindWindowTitled(Display* d, ::Window w, const char* title);

// A press and a release of `button` (Button1 or Button3) at the window point (x, y),
// sent to the window and flushed.
void SendClick(Display* d, ::Window w, int x, int y, unsigned button);

// The window manager's close request (WM_DELETE_WINDOW), as the close button of a
// window's frame sends it; sent to the window, not flushed.
void SendClose(Display* d, ::Window w);

// An error handler that only notes the error: Xlib's default one ends the process,
// which would leave the driven program and its X server running.
int IgnoreXError(Display* d, XErrorEvent* error);

}  // namespace testsupport
