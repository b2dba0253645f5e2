// A private Xvfb for the programs in bench/ that run the game: a fresh server per
// run, so that nothing another program did to a shared server changes the figures.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace benchsupport {

// Starts Xvfb with a 1280 x 1024 screen; its display name, or empty when it does
// not start.
inline std::string StartPrivateXServer(pid_t& server) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "";
    }
    server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

inline bool ChildRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Asks a child to end with `signal`, and kills it after 20 s.
inline void StopChild(pid_t pid, int signal) {
    if (pid <= 0) {
        return;
    }
    kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ChildRunning(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ChildRunning(pid)) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

}  // namespace benchsupport
