// Process-wide Xlib set-up shared by the window and the error dialog: thread
// support, error handlers that never end the process, and the test for a lost
// connection. Private to the platform layer.
//
// Xlib's own handling of a lost connection (the server ended, the link broke)
// prints a line and calls exit(), on whichever thread made the call that met it,
// which runs the static destructors under the program's feet. Here a lost
// connection only makes the display dead: Xlib's calls on it do nothing from then
// on (closing it included), and the owner of the display notices the loss with
// ConnectionLost and ends its work (the window reports it as an event).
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

// Whether the display's server has hung up or the link to it broke: read from the
// connection's socket without waiting, so it is seen at once, before Xlib reads the
// end of the connection. Once true, true for good.
bool ConnectionLost(Display* display);

}  // namespace X11
}  // namespace Platform
