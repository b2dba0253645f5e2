// A long run of the game under a private X server with scripted random clicks:
// the program's resident memory is sampled every ten seconds, and at the end its
// log is searched for fatal entries.
//
//   game_soak <fizzor program> <source folder> <minutes> <work folder>
//
// The game folder (base_p, input.txt) is copied into the work folder, where the
// program runs and writes its log; soak.csv there gets one line per sample
// (seconds, resident KiB, peak resident KiB). The clicks come as X events sent to
// the window, as in the end-to-end test: left clicks at random places (a shot,
// when none is flying yet) and now and then a right click (a new game after
// game over). The summary compares the resident memory at 5 minutes with the end.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/PrivateXServer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

::Window FindGameWindow(Display* d, ::Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        const bool match = std::strcmp(name, "Fizzor Game") == 0;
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
            found = FindGameWindow(d, children[i]);
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

void SendClick(Display* d, ::Window w, int x, int y, unsigned button) {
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

// VmRSS and VmHWM of a process, in KiB.
bool ReadMemory(pid_t pid, long& rss, long& hwm) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    rss = hwm = -1;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        fields >> key >> value;
        if (key == "VmRSS:") {
            rss = value;
        } else if (key == "VmHWM:") {
            hwm = value;
        }
    }
    return rss >= 0 && hwm >= 0;
}

// The mean of the samples within 30 s of `second`.
double MeanAround(const std::vector<std::pair<double, long>>& samples, double second) {
    double sum = 0.0;
    int n = 0;
    for (const auto& s : samples) {
        if (s.first >= second - 30.0 && s.first <= second + 30.0) {
            sum += double(s.second);
            ++n;
        }
    }
    return n > 0 ? sum / n : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <fizzor> <source folder> <minutes> <work folder>\n",
                     argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path source = argv[2];
    const double minutes = std::atof(argv[3]);
    const fs::path folder = fs::absolute(argv[4]);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(source / "game" / "base_p", folder / "base_p", fs::copy_options::recursive);
    fs::copy_file(source / "game" / "input.txt", folder / "input.txt");

    pid_t server = -1;
    const std::string display = benchsupport::StartPrivateXServer(server);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const pid_t game = fork();
    if (game == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        std::freopen("output.txt", "w", stdout);
        std::freopen("output.txt", "a", stderr);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    XSetErrorHandler(IgnoreXError);
    Display* d = XOpenDisplay(display.c_str());
    ::Window window = 0;
    const auto start = Clock::now();
    while (d != nullptr && window == 0 && Clock::now() - start < std::chrono::seconds(60) &&
           benchsupport::ChildRunning(game)) {
        window = FindGameWindow(d, DefaultRootWindow(d));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int result = 0;
    std::vector<std::pair<double, long>> samples;
    if (window == 0) {
        std::fprintf(stderr, "the game window did not appear\n");
        result = 1;
    } else {
        std::ofstream csv(folder / "soak.csv");
        csv << "seconds,rss_kib,peak_rss_kib\n";
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> xs(20, 1004), ys(20, 748), pause(300, 1500), kind(0, 9);
        const double total = minutes * 60.0;
        double nextSample = 0.0;
        long clicks = 0;
        for (;;) {
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            if (!benchsupport::ChildRunning(game)) {
                std::fprintf(stderr, "the game ended after %.0f s\n", now);
                result = 1;
                break;
            }
            if (now >= nextSample) {
                long rss = 0, hwm = 0;
                if (ReadMemory(game, rss, hwm)) {
                    samples.emplace_back(now, rss);
                    csv << long(now) << "," << rss << "," << hwm << "\n" << std::flush;
                }
                nextSample += 10.0;
            }
            if (now >= total) {
                break;
            }
            SendClick(d, window, xs(random), ys(random), kind(random) < 8 ? Button1 : Button3);
            ++clicks;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
        std::printf("clicks: %ld\n", clicks);
    }
    if (d != nullptr) {
        XCloseDisplay(d);
    }
    if (benchsupport::ChildRunning(game)) {
        benchsupport::StopChild(game, SIGTERM);
    }
    benchsupport::StopChild(server, SIGTERM);

    int fatal = 0;
    std::ifstream log(folder / "write_directory" / "log.htm");
    if (!log) {
        log.open(folder / "log.htm");
    }
    std::string line;
    bool haveLog = false;
    while (std::getline(log, line)) {
        haveLog = true;
        for (size_t at = line.find("FATAL"); at != std::string::npos;
             at = line.find("FATAL", at + 1)) {
            ++fatal;
        }
    }
    if (!samples.empty()) {
        const double end = samples.back().first;
        const double atFive = MeanAround(samples, 300.0);
        const double atEnd = MeanAround(samples, end - 30.0);
        std::printf("resident memory: %.0f KiB at 5 min, %.0f KiB at %.1f min: %+.2f%%\n", atFive,
                    atEnd, end / 60.0, atFive > 0 ? (atEnd - atFive) / atFive * 100.0 : 0.0);
    }
    std::printf("log: %s, FATAL entries: %d\n", haveLog ? "read" : "missing", fatal);
    return result != 0 || !haveLog || fatal != 0 ? 1 : 0;
}
