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

namespace fs = std::filesystem;

namespace {

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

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

Shot Capture(Display* d, ::Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    Shot s;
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
        XFlush(d);
        Sleep(0.05);
    }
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
    fs::copy_file(fs::path(source) / "game" / "input.txt", folder / "input.txt");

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
    ::Window w = 0;
    for (int i = 0; i < 600 && !w; ++i) {
        Sleep(0.1);
        w = FindWindow(d, DefaultRootWindow(d), "Fizzor Game");
    }
    ASSERT_NE(w, 0u) << "no window titled Fizzor Game";
    Sleep(2.0);  // start script, loading and the first frames

    const int cx = 300, cy = 250;  // window coordinates, y down
    const Shot before = Capture(d, w);
    Click(d, w, cx, cy, Button1);
    Sleep(0.15);
    const Shot early = Capture(d, w);
    Sleep(0.25);
    const Shot grown = Capture(d, w);
    Click(d, w, cx, cy, Button3);
    Sleep(0.5);
    SavePpm(before, "fizzor_e2e_1_before.ppm");
    SavePpm(early, "fizzor_e2e_2_early.ppm");
    SavePpm(grown, "fizzor_e2e_3_grown.ppm");

    const bool running = guard.Running();
    XCloseDisplay(d);

    ASSERT_EQ(1024, before.width);
    ASSERT_EQ(768, before.height);
    EXPECT_TRUE(running) << "the program ended";
    // The blast is a swelling orange disc around the click: far more orange there
    // after the click, and more as it grows (a passing target covers a few hundred).
    const int a = OrangeAround(before, cx, cy, 110);
    const int b = OrangeAround(early, cx, cy, 110);
    const int c = OrangeAround(grown, cx, cy, 110);
    EXPECT_GT(b, a + 1500) << a << " " << b << " " << c;
    EXPECT_GT(c, b + 1500) << a << " " << b << " " << c;

    const std::string log = ReadFile(folder / "write_directory" / "log.htm");
    EXPECT_NE(std::string::npos, log.find("Application started!"));
    EXPECT_EQ(std::string::npos, log.find("background-color:Red")) << "a FATAL entry in log.htm";
}
