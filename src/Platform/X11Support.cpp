// Process-wide Xlib set-up: thread support and a non-fatal protocol error handler.
#include "X11Support.h"

#include <cstdlib>
#include <mutex>
#include <string>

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
    return XOpenDisplay(nullptr);
}

}  // namespace X11
}  // namespace Platform
