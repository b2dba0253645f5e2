#include "Support/PrivateXServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "Support/Wait.h"

namespace testsupport {

PrivateXServer::PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    _server = fork();
    if (_server == 0) {
        close(fds[0]);
        // The server writes its display number to the pipe once it accepts clients.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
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
