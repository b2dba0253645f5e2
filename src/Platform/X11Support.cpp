// Process-wide Xlib set-up: thread support and a non-fatal protocol error handler.
#include "X11Support.h"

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

}  // namespace

void Initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(OnXError);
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
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

}  // namespace X11
}  // namespace Platform
