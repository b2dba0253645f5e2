// The real program with the real content under the test X server: it starts from a
// copy of the game folder, a left click through X sets off a blast that visibly
// grows, a right click follows, and the program keeps running with no fatal entry
// in its log. The screenshots are kept next to the test as PPM files.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/Wait.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// A pause between two looks at the screen.
void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

using testsupport::Deadline;

::Window FindWindow(Display* d, ::Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        const bool match = std::string(name) == title;
        XFree(name);
        if (match) {
            return w;
        }
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            found = FindWindow(d, children[i], title);
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

// Xlib's default handler ends the process on any error, which would leave the
// program and its X server running: errors are only noted.
int NoteXError(Display*, XErrorEvent*) {
    return 0;
}

// An empty shot while the window is not (yet) viewable.
Shot Capture(Display* d, ::Window w) {
    XWindowAttributes a;
    Shot s;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) {
        return s;
    }
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return s;
    }
    s.width = a.width;
    s.height = a.height;
    s.rgb.resize(size_t(a.width) * a.height * 3);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char* o = &s.rgb[(size_t(y) * a.width + x) * 3];
            o[0] = (p & image->red_mask) >> 16;
            o[1] = (p & image->green_mask) >> 8;
            o[2] = p & image->blue_mask;
        }
    }
    XDestroyImage(image);
    return s;
}

void SavePpm(const Shot& s, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << s.width << " " << s.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
}

// Pixels of the blasts' and targets' orange around a point: red well above the others.
int OrangeAround(const Shot& s, int cx, int cy, int half) {
    int n = 0;
    for (int y = std::max(0, cy - half); y < std::min(s.height, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x < std::min(s.width, cx + half); ++x) {
            const unsigned char* p = s.At(x, y);
            n += p[0] > p[1] + 60 && p[0] > p[2] + 60;
        }
    }
    return n;
}

void Click(Display* d, ::Window w, int x, int y, unsigned button) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = button;
        e.xbutton.state =
            type == ButtonRelease ? (button == Button1 ? Button1Mask : Button3Mask) : 0;
        e.xbutton.same_screen = True;
        XSendEvent(d, w, False, 0, &e);
    }
    XFlush(d);
}

// Ends the program on every way out of the test, failed assertions included, so
// that no orphan keeps the test's output open.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : _pid(pid) {}
    ~ChildGuard() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }
    // True while the program runs.
    bool Running() const {
        int status = 0;
        return waitpid(_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t _pid;
};

// A private X server for the program, so that no other program of the same title
// on the shared test display can be mistaken for it. Its display name, or empty
// when it does not start.
std::string StartServer(pid_t& server) {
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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(GameEndToEnd, ClickSetsOffAGrowingBlastAndTheGameRunsOn) {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        GTEST_SKIP() << "no X display";
    }
    const char* source = std::getenv("ENGINE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // A copy of the game folder, so the log and written files stay with the test.
    const fs::path folder = fs::current_path() / "game_e2e";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(source) / "game" / "base_p", folder / "base_p", fs::copy_options::recursive);
    // The game's own settings, except that a blast grows for 4 s instead of half a
    // second: the program's frames follow the wall clock, and on a busy machine half
    // a second may hold a single frame, so the growth would never be seen between
    // two captures.
    {
        std::ofstream settings(folder / "input.txt");
        settings << "CountPoints = 20\nBornTime = 4.0\nLifeTime = 4.0\n";
    }

    pid_t server = -1;
    const std::string display = StartServer(server);
    ChildGuard serverGuard(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    // The test's own display comes back for the tests after this one.
    const std::string sharedDisplay = std::getenv("DISPLAY");
    std::shared_ptr<void> restore(
        nullptr, [&sharedDisplay](void*) { setenv("DISPLAY", sharedDisplay.c_str(), 1); });
    setenv("DISPLAY", display.c_str(), 1);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program's own output goes to a file, away from the test's.
        const int out = open("fizzor_e2e_output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (chdir(folder.c_str()) == 0) {
            execl(FIZZOR_PROGRAM, FIZZOR_PROGRAM, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    ChildGuard guard(child);

    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(NoteXError);
    // Every wait below is for something the program shows, each with a generous
    // deadline: a busy machine makes the test slower, never red.
    ::Window w = 0;
    for (Deadline deadline; !w && !deadline.Passed();) {
        Sleep(0.1);
        w = FindWindow(d, DefaultRootWindow(d), "Fizzor Game");
    }
    ASSERT_NE(w, 0u) << "no window titled Fizzor Game";

    // The round is on once its targets are drawn: orange across the window.
    Shot before;
    for (Deadline deadline; !deadline.Passed();) {
        before = Capture(d, w);
        if (OrangeAround(before, before.width / 2, before.height / 2, before.width) > 2000) {
            break;
        }
        Sleep(0.05);
    }
    SavePpm(before, "fizzor_e2e_1_before.ppm");
    ASSERT_EQ(1024, before.width);
    ASSERT_EQ(768, before.height);

    // The blast is a swelling orange disc around the click: far more orange there
    // after the click (a passing target covers a few hundred pixels), and more again
    // as it grows. Captures follow each other as fast as they can be taken, so the
    // disc is seen on its way up, long before it is full grown.
    const int cx = 300, cy = 250;  // window coordinates, y down
    const int a = OrangeAround(before, cx, cy, 110);
    Click(d, w, cx, cy, Button1);
    Shot early, grown;
    int b = -1, c = -1;
    for (Deadline deadline; c < 0 && !deadline.Passed();) {
        const Shot shot = Capture(d, w);
        const int orange = OrangeAround(shot, cx, cy, 110);
        if (b < 0 && orange > a + 1500) {
            early = shot;
            b = orange;
        } else if (b >= 0 && orange > b + 1500) {
            grown = shot;
            c = orange;
        }
    }
    SavePpm(early, "fizzor_e2e_2_early.ppm");
    SavePpm(grown, "fizzor_e2e_3_grown.ppm");
    EXPECT_GE(b, 0) << "no blast around the click; orange before it: " << a;
    EXPECT_GE(c, 0) << "the blast did not grow; orange before the click " << a
                    << ", when first seen " << b;

    // A right click, and the program goes on drawing: a frame that differs from the
    // last one seen is drawn after the click reached the program's queue.
    Click(d, w, cx, cy, Button3);
    const Shot last = Capture(d, w);
    bool drawsOn = false;
    for (Deadline deadline; !drawsOn && !deadline.Passed();) {
        Sleep(0.05);
        drawsOn = Capture(d, w).rgb != last.rgb;
    }
    const bool running = guard.Running();
    XCloseDisplay(d);
    EXPECT_TRUE(drawsOn) << "no new frame after the right click";
    EXPECT_TRUE(running) << "the program ended";

    const std::string log = ReadFile(folder / "write_directory" / "log.htm");
    EXPECT_NE(std::string::npos, log.find("Application started!"));
    EXPECT_EQ(std::string::npos, log.find("background-color:Red")) << "a FATAL entry in log.htm";
}
