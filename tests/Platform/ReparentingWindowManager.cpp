#include "ReparentingWindowManager.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Support/TiedProgram.h"
#include "Support/Wait.h"

extern char** environ;

namespace testsupport {

namespace {

// Random placement: by default twm waits for a click to place each new window.
// The fonts are the one every X server has.
const char* const kConfiguration =
    "RandomPlacement\n"
    "TitleFont \"fixed\"\n"
    "ResizeFont \"fixed\"\n"
    "MenuFont \"fixed\"\n"
    "IconFont \"fixed\"\n"
    "IconManagerFont \"fixed\"\n";

// The environment with LC_ALL=C: in another locale twm warns of every character
// set its fonts lack.
std::vector<std::string> ManagerEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.emplace_back("LC_ALL=C");
    return variables;
}

// Whether the window's parent is no longer the root: a manager has framed it.
bool Framed(Display* display, ::Window window) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return false;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent != root;
}

}  // namespace

ReparentingWindowManager::ReparentingWindowManager() {
    // The configuration lives in memory, in a file descriptor twm inherits and
    // opens by its name in /proc: nothing is left on disk, however this process or
    // twm ends.
    const int configuration = memfd_create("twmrc", MFD_CLOEXEC);
    if (configuration < 0) {
        return;
    }
    const size_t length = std::strlen(kConfiguration);
    const bool written =
        write(configuration, kConfiguration, length) == static_cast<ssize_t>(length);
    TiedProgram manager;
    manager.arguments = {"twm", "-f", "/proc/self/fd/" + std::to_string(configuration)};
    manager.environment = ManagerEnvironment();
    manager.keptDescriptors = {configuration};
    // twm keeps nothing that needs tidying: it is killed with this process.
    manager.deathSignal = SIGKILL;
    _manager = written ? StartTiedProgram(manager) : -1;
    close(configuration);
    if (_manager < 0) {
        return;
    }
    // A window of the helper's own, which twm frames once it manages the display
    // (a window mapped before twm starts is framed as it starts).
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const ::Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, probe);
    XFlush(display);
    bool ended = false;
    WaitUntil(
        [&] {
            int status = 0;
            ended = waitpid(_manager, &status, WNOHANG) == _manager;
            return ended || Framed(display, probe);
        },
        kPatienceSeconds, std::chrono::milliseconds(10));
    if (ended) {
        _manager = -1;
    } else {
        _started = Framed(display, probe);
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
}

ReparentingWindowManager::~ReparentingWindowManager() {
    if (_manager > 0) {
        kill(_manager, SIGKILL);
        int status = 0;
        waitpid(_manager, &status, 0);
    }
}

}  // namespace testsupport
