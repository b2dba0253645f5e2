// Process-wide Xlib set-up shared by the window and the error dialog: thread
// support, error handlers that never end the process, the test for a lost
// connection and the calls that send nothing over one. Private to the platform
// layer.
//
// Xlib's own handling of a lost connection (the server ended, the link broke)
// prints a line and calls exit(), on whichever thread made the call that met it,
// which runs the static destructors under the program's feet. Here a lost
// connection only makes the display dead, and its owner notices the loss with
// ConnectionLost and ends its work (the window reports it as an event).
//
// Once the loss is known, no request may be made on the display: Xlib sends none
// any more, but a request made then meets the loss again and, once the GL driver
// has written on the connection, makes Xlib write a line of its own to standard
// error ("request N length L would exceed buffer size"). So the owner asks
// ConnectionLost before each group of requests and sends nothing once it answers
// true; it frees the display, its graphics contexts and its fonts with the calls
// below, which then free only this process's memory. The loss is written to the
// debugger output once per connection, by whichever sees it first: Xlib, on a call
// that met it, or ConnectionLost, on the socket.
#pragma once

#include <X11/Xlib.h>

namespace Platform {
namespace X11 {

// Must run before the first Xlib call of the process: enables Xlib's locking (the
// error dialog talks to the server from any thread), replaces Xlib's protocol error
// handler by one that writes the error to the debugger output and goes on, and its
// I/O error handler by one that writes the loss there and returns. Writes to a
// server that has gone then fail as errors instead of raising SIGPIPE, which would
// end the process: SIGPIPE is caught by a handler that does nothing, unless the
// process handles or ignores it already. Caught, not ignored, so that the programs
// the process starts get it back at its default.
void Initialize();

// Initialize, then XOpenDisplay of $DISPLAY; null when it is unset or unreachable.
// A loss of the connection never ends the process (see above).
Display* OpenDisplay();

// Whether the connection to the display is lost: Xlib met the loss, or the
// server has hung up or the link to it broke, read from the connection's socket
// without waiting, so that it is seen at once, before Xlib reads the end of the
// connection. Once true, true for good. Call it on the thread that uses the display:
// once Xlib has met the loss, the display stays locked for the thread whose call
// met it, and this call takes the display's lock.
bool ConnectionLost(Display* display);

// XCloseDisplay, XFreeGC and XFreeFont, which over a lost connection send nothing:
// they only give up the connection and free this process's memory.
void CloseDisplay(Display* display);
void FreeGC(Display* display, GC gc);
void FreeFont(Display* display, XFontStruct* font);

}  // namespace X11
}  // namespace Platform
