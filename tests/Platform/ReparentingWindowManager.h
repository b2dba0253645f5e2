// A test helper: twm managing the display named in DISPLAY while the helper lives.
// twm puts every window it manages into a frame window of its own, as the window
// managers of desktops do, so that a program's windows are no longer children of
// the root: the dialog tests run under it to find their window as a user's desktop
// shows it. Meant for a display of the test's own (Support/PrivateXServer.h): on a
// shared one it would manage the windows of every other test too.
// twm reads a configuration written for it (nothing of the user's) that has it
// place each window itself instead of waiting for a click to place it; it is kept
// in memory, not in a file. twm ends with the process that started it, however
// that ends (Support/TiedProgram.h): start it on the test's main thread.
// Depends on: Support/TiedProgram.h, Support/Wait.h, Xlib, twm on the path
// (scripts/install-deps.sh installs it).
#pragma once

#include <sys/types.h>

namespace testsupport {

class ReparentingWindowManager {
public:
    // Starts twm and waits until it has put a window into a frame; Started() says
    // whether it did.
    ReparentingWindowManager();
    // Ends twm. Windows it managed stay, put back below the root by the server.
    ~ReparentingWindowManager();
    ReparentingWindowManager(const ReparentingWindowManager&) = delete;
    ReparentingWindowManager& operator=(const ReparentingWindowManager&) = delete;

    bool Started() const { return _started; }

private:
    pid_t _manager = -1;
    bool _started = false;
};

}  // namespace testsupport
