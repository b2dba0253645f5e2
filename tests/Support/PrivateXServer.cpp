#include "Support/PrivateXServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Support/TiedProgram.h"
#include "Support/Wait.h"

namespace testsupport {

PrivateXServer::PrivateXServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // The server writes its display number to the pipe once it accepts clients.
    // Should this process end without the destructor, the server is asked to end
    // as the destructor asks it, and takes its lock file and socket with it.
    TiedProgram server;
    server.arguments = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                        "-screen",   "0",          "1280x1024x24",
                        "-nolisten", "tcp"};
    server.keptDescriptors = {fds[1]};
    server.deathSignal = SIGTERM;
    _server = StartTiedProgram(server);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (_server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return;
    }
    _display = ":" + number;
    const char* previous = std::getenv("DISPLAY");
    _hadDisplay = previous != nullptr;
    _previousDisplay = previous != nullptr ? previous : "";
    setenv("DISPLAY", _display.c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
    if (!_display.empty()) {
        if (_hadDisplay) {
            setenv("DISPLAY", _previousDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    if (_server > 0) {
        // Asked to end, the server takes away its lock file and socket; one that
        // does not end in time is killed.
        kill(_server, SIGTERM);
        int status = 0;
        if (!WaitUntil([&] { return waitpid(_server, &status, WNOHANG) != 0; })) {
            kill(_server, SIGKILL);
            waitpid(_server, &status, 0);
        }
    }
}

}  // namespace testsupport
