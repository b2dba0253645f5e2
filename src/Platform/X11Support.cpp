// Process-wide Xlib set-up: thread support, error handlers that never end the
// process, and the lost connection seen on the socket.
#include "X11Support.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Debugger.h"

namespace Platform {
namespace X11 {

namespace {

int OnXError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    WriteDebugOutput("X11 error: " + std::string(text) + " (request " +
                     std::to_string(static_cast<int>(error->request_code)) + ")\n");
    return 0;
}

// Called by Xlib, on the thread whose call met the loss, before the display's exit
// handler; both return, and Xlib then gives up the connection instead of ending
// the process.
int OnConnectionLost(Display* display) {
    WriteDebugOutput("X11: the connection to the display " + std::string(DisplayString(display)) +
                     " was lost\n");
    return 0;
}

void StayAlive(Display*, void*) {}

// Does nothing: a write into a pipe or socket whose reader has gone (a dead X
// server's connection) then fails with EPIPE instead of ending the process.
extern "C" void OnBrokenPipe(int) {}

// Caught rather than ignored: execve keeps an ignored signal ignored in the programs
// the process starts (io.popen, os.execute), but gives a caught one back its
// default, so that a child writing into a pipe its reader closed still ends.
void CatchBrokenPipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction caught {};
        caught.sa_handler = OnBrokenPipe;
        sigemptyset(&caught.sa_mask);
        caught.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &caught, nullptr);
    }
}

}  // namespace

void Initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnConnectionLost);
        CatchBrokenPipes();
    });
}

Display* OpenDisplay() {
    Initialize();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    // A server resets itself when its last client leaves and refuses connections
    // for a moment while it does: try again briefly before giving up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XSetIOErrorExitHandler(display, StayAlive, nullptr);
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

bool ConnectionLost(Display* display) {
    // The server's end closed (hang-up, or end of the stream with data still
    // unread), or the socket failed. Either stays so.
    pollfd connection{ConnectionNumber(display), POLLIN | POLLRDHUP, 0};
    if (poll(&connection, 1, 0) <= 0) {
        return false;
    }
    return (connection.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace X11
}  // namespace Platform
