// A test helper: an X server (Xvfb) of the test's own, named in DISPLAY while the
// helper lives. Tests of the keyboard focus use it, because on the display that
// the test runner shares, windows of tests running alongside take the focus at any
// moment; the end-to-end test uses it so that no other window can be mistaken for
// the program's; the soak run (bench/soak) uses it so that nothing another
// program did to a shared server changes its figures.
// The server ends with the process that made it, however that ends
// (Support/TiedProgram.h): make it on the test's main thread.
// Depends on: Support/TiedProgram.h, Support/Wait.h (no test framework: the soak
// run builds this too), Xvfb on the path.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class PrivateXServer {
public:
    // Starts the server and names it in DISPLAY; Started() says whether it runs.
    PrivateXServer();
    // Names the earlier display in DISPLAY again and ends the server (SIGTERM, then
    // SIGKILL when it is still running after a generous deadline).
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Started() const { return !_display.empty(); }
    // The server's display name (":N"); empty when it did not start.
    const std::string& Display() const { return _display; }

private:
    pid_t _server = -1;
    std::string _display;
    bool _hadDisplay = false;
    std::string _previousDisplay;
};

}  // namespace testsupport
