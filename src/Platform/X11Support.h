// Process-wide Xlib set-up shared by the window and the error dialog.
// Private to the platform layer.
#pragma once

#include <X11/Xlib.h>

namespace Platform {
namespace X11 {

// Must run before the first Xlib call of the process: enables Xlib's locking (the
// error dialog talks to the server from any thread) and replaces Xlib's default
// error handler, which would end the process, by one that writes the error to the
// debugger output and goes on.
void Initialize();

// Initialize, then XOpenDisplay of $DISPLAY; null when it is unset or unreachable.
Display* OpenDisplay();

}  // namespace X11
}  // namespace Platform
