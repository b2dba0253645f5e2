// Process-wide Xlib set-up: thread support, error handlers that never end the
// process, the lost connection seen on the socket and marked on the display as
// Xlib marks it, and the frees that send nothing over a lost connection.
#include "X11Support.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Debugger.h"

// Xlib's interface for extension writers: the display's flags, which tell that its
// connection is lost and that it is closing, and what XFreeGC and XFreeFont free
// besides sending their request. Included last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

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

void WriteLoss(Display* display) {
    WriteDebugOutput("X11: the connection to the display " + std::string(DisplayString(display)) +
                     " was lost\n");
}

// Marks the connection lost as Xlib marks it when one of its calls meets the loss
// (its calls on the display return at once from then on), and the display closing,
// so that XCloseDisplay sends nothing and only gives up the connection. The closing
// mark also records that the loss was written: true for the first marking only.
// The caller holds the display's lock.
bool MarkLost(Display* display) {
    display->flags |= XlibDisplayIOError;
    if ((display->flags & XlibDisplayClosing) != 0) {
        return false;
    }
    display->flags |= XlibDisplayClosing;
    return true;
}

// Called by Xlib, on the thread whose call met the loss, with the display locked
// for that thread, before the display's exit handler; both return, and Xlib then
// gives up the connection instead of ending the process. Xlib calls it again for
// every later request that meets the loss; the loss is written once.
int OnConnectionLost(Display* display) {
    if (MarkLost(display)) {
        WriteLoss(display);
    }
    return 0;
}

// The server's end closed (hang-up, or end of the stream with data still unread),
// or the socket failed. Either stays so.
bool SocketClosed(Display* display) {
    pollfd connection{ConnectionNumber(display), POLLIN | POLLRDHUP, 0};
    if (poll(&connection, 1, 0) <= 0) {
        return false;
    }
    return (connection.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

// What XFreeGC frees besides sending its request.
void FreeGCMemory(GC gc) {
    _XFreeExtData(gc->ext_data);
    Xfree(gc);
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
    XLockDisplay(display);
    const bool lost = (display->flags & XlibDisplayIOError) != 0 || SocketClosed(display);
    const bool first = lost && MarkLost(display);
    XUnlockDisplay(display);
    if (first) {
        WriteLoss(display);
    }
    return lost;
}

void CloseDisplay(Display* display) {
    if (ConnectionLost(display)) {
        // Marked closing, XCloseDisplay skips its requests and what they free: the
        // events still queued, which its XSync gives back to the free list that the
        // close frees (taken here from the queue alone, without reading), and each
        // screen's default GC.
        XEvent event;
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XNextEvent(display, &event);
        }
        for (int i = 0; i < ScreenCount(display); ++i) {
            Screen* screen = ScreenOfDisplay(display, i);
            FreeGCMemory(screen->default_gc);
            screen->default_gc = nullptr;
        }
    }
    XCloseDisplay(display);
}

void FreeGC(Display* display, GC gc) {
    if (ConnectionLost(display)) {
        FreeGCMemory(gc);
    } else {
        XFreeGC(display, gc);
    }
}

void FreeFont(Display* display, XFontStruct* font) {
    if (!ConnectionLost(display)) {
        XFreeFont(display, font);
        return;
    }
    // XFreeFontInfo frees the metrics (those in shared memory too) and the
    // properties, but not the extension data, which the metrics' free still reads.
    XExtData* data = font->ext_data;
    XFreeFontInfo(nullptr, font, 1);
    _XFreeExtData(data);
}

}  // namespace X11
}  // namespace Platform
