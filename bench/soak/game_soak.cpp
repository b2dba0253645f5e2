// A long run of the game under a private X server with scripted random clicks:
// the program's resident memory is sampled every ten seconds, and at the end its
// log is searched for fatal entries.
//
//   game_soak <fizzor program> <repository root> <minutes> <work folder>
//
// The game folder (the root's game/base_p and game/input.txt) is copied into the
// work folder, where the program runs and writes its log; soak.csv there gets one
// line per sample (seconds, resident KiB, peak resident KiB). The clicks come as X
// events sent to the window, as in the end-to-end test: left clicks at random
// places (a shot, when none is flying yet) and now and then a right click (a new
// game after game over). The summary gives the resident memory at the end, and for
// a run of 5 minutes or more compares it with the memory at 5 minutes.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/XWindowDriver.h"
#include "Support/PrivateXServer.h"
#include "Support/Wait.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool ChildRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Asks a child to end with `signal`, and kills it after 20 s.
void StopChild(pid_t pid, int signal) {
    if (pid <= 0) {
        return;
    }
    kill(pid, signal);
    if (!testsupport::WaitUntil([pid] { return !ChildRunning(pid); }, 20.0,
                                std::chrono::milliseconds(50))) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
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

// Whether `root` holds the game folder's files that the run copies.
bool HoldsTheGame(const fs::path& root) {
    std::error_code error;
    return fs::is_directory(root / "game" / "base_p", error) &&
           fs::is_regular_file(root / "game" / "input.txt", error);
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
        std::fprintf(stderr, "usage: %s <fizzor> <repository root> <minutes> <work folder>\n",
                     argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const fs::path source = argv[2];
    if (!HoldsTheGame(source)) {
        std::fprintf(stderr,
                     "game_soak: the second argument is the repository's root, the folder "
                     "that holds game/base_p and game/input.txt; %s holds no such files\n",
                     source.c_str());
        return 2;
    }
    const double minutes = std::atof(argv[3]);
    const fs::path folder = fs::absolute(argv[4]);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(source / "game" / "base_p", folder / "base_p", fs::copy_options::recursive);
    fs::copy_file(source / "game" / "input.txt", folder / "input.txt");

    // A fresh server for each run, named in DISPLAY for the game.
    std::unique_ptr<testsupport::PrivateXServer> server(new testsupport::PrivateXServer);
    if (!server->Started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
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

    XSetErrorHandler(testsupport::IgnoreXError);
    Display* d = XOpenDisplay(server->Display().c_str());
    ::Window window = 0;
    const auto start = Clock::now();
    while (d != nullptr && window == 0 && Clock::now() - start < std::chrono::seconds(60) &&
           ChildRunning(game)) {
        window = testsupport::FindWindowTitled(d, DefaultRootWindow(d), "Fizzor Game");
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
            if (!ChildRunning(game)) {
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
            testsupport::SendClick(d, window, xs(random), ys(random),
                                   kind(random) < 8 ? Button1 : Button3);
            ++clicks;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
        std::printf("clicks: %ld\n", clicks);
    }
    if (d != nullptr) {
        XCloseDisplay(d);
    }
    if (ChildRunning(game)) {
        StopChild(game, SIGTERM);
    }
    server.reset();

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
        const double atEnd = MeanAround(samples, end - 30.0);
        const double atFive = end >= 300.0 ? MeanAround(samples, 300.0) : 0.0;
        if (atFive > 0.0) {
            std::printf("resident memory: %.0f KiB at 5 min, %.0f KiB at %.1f min: %+.2f%%\n",
                        atFive, atEnd, end / 60.0, (atEnd - atFive) / atFive * 100.0);
        } else {
            std::printf(
                "resident memory: %.0f KiB at %.1f min (no figure at 5 min: the run "
                "ended before)\n",
                atEnd, end / 60.0);
        }
    }
    std::printf("log: %s, FATAL entries: %d\n", haveLog ? "read" : "missing", fatal);
    return result != 0 || !haveLog || fatal != 0 ? 1 : 0;
}
