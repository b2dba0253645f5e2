// The real program with the real content, each run on an X server of its own and
// from a copy of the game folder: a left click through X sets off a blast that
// visibly grows and a right click follows; a round of the game as shipped runs to
// its end and a right click starts the next. The program keeps running, and its log
// has no warning, error or fatal entry. A window destroyed by another client ends
// the program at once with exit code 0. The screenshots are kept next to the test
// as PPM files.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameProgram.h"
#include "Support/PrivateXServer.h"
#include "Support/Wait.h"
#include "XWindowDriver.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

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

using testsupport::ChildGuard;
using testsupport::kPatienceSeconds;
using testsupport::ReadFile;

// The program started from a copy of the game folder on an X server of its own.
class GameEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_NE(std::getenv("ENGINE_SOURCE_DIR"), nullptr);
    }
    void TearDown() override {
        if (d_ != nullptr) {
            XCloseDisplay(d_);
            d_ = nullptr;
        }
        guard_.reset();
        server_.reset();
    }

    // The game's own settings, as shipped.
    static std::string ShippedSettings() {
        return ReadFile(fs::path(std::getenv("ENGINE_SOURCE_DIR")) / "game" / "input.txt");
    }

    // Copies the game folder to the folder name given, with these settings as its
    // "input.txt", starts the program there and waits for its window and for the
    // targets of the first round (orange across the window); that shot is "before".
    // The program's own output goes to "<name>_output.txt".
    void Launch(const std::string& name, const std::string& settings) {
        const fs::path source(std::getenv("ENGINE_SOURCE_DIR"));
        // A copy of the game folder, so the log and written files stay with the test.
        folder_ = fs::current_path() / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(source / "game" / "base_p", folder_ / "base_p", fs::copy_options::recursive);
        {
            std::ofstream out(folder_ / "input.txt");
            out << settings;
        }

        // A private X server for the program, so that no other program of the same
        // title on the shared test display can be mistaken for it.
        server_.reset(new testsupport::PrivateXServer);
        ASSERT_TRUE(server_->Started()) << "Xvfb did not start";

        const pid_t child = testsupport::StartGameProgram(folder_, name + "_output.txt");
        ASSERT_GE(child, 0);
        guard_.reset(new ChildGuard(child));

        d_ = XOpenDisplay(nullptr);
        ASSERT_NE(d_, nullptr);
        XSetErrorHandler(testsupport::IgnoreXError);
        // Every wait below is for something the program shows, each with a generous
        // deadline: a busy machine makes the test slower, never red.
        w_ = testsupport::WaitForGameWindow(d_);
        ASSERT_NE(w_, 0u) << "no window titled Fizzor Game";

        // The round is on once its targets are drawn: orange across the window.
        ASSERT_TRUE(WaitForOrange(true, kPatienceSeconds, before_)) << "no targets drawn";
        ASSERT_EQ(1024, before_.width);
        ASSERT_EQ(768, before_.height);
    }

    // Waits until the whole window shows the targets' orange (present) or shows
    // almost none of it (not present); the last shot taken is left in shot.
    bool WaitForOrange(bool present, double seconds, Shot& shot) {
        return testsupport::WaitUntil(
            [&] {
                shot = Capture(d_, w_);
                if (shot.rgb.empty()) {
                    return false;
                }
                const int orange = OrangeAround(shot, shot.width / 2, shot.height / 2, shot.width);
                return present ? orange > 2000 : orange < 300;
            },
            seconds, std::chrono::milliseconds(50));
    }

    // The program runs, and its log has no warning, error or fatal entry.
    void ExpectRunningWithACleanLog() {
        EXPECT_TRUE(guard_->Running()) << "the program ended";
        ExpectACleanLog();
    }

    // The log has no warning, error or fatal entry (each has its own colour); the
    // log is returned.
    std::string ExpectACleanLog() {
        const std::string log = testsupport::ReadGameLog(folder_);
        EXPECT_NE(std::string::npos, log.find("Application started!"));
        for (const char* colour : {"color='Orange'", "color='Red'", "background-color:Red"}) {
            const size_t at = log.find(colour);
            EXPECT_EQ(std::string::npos, at) << "log.htm has an entry coloured " << colour << ": "
                                             << log.substr(at == std::string::npos ? 0 : at, 200);
        }
        return log;
    }

    std::unique_ptr<testsupport::PrivateXServer> server_;
    std::unique_ptr<ChildGuard> guard_;
    Display* d_ = nullptr;
    ::Window w_ = 0;
    fs::path folder_;
    Shot before_;
};

}  // namespace

TEST_F(GameEndToEnd, ClickSetsOffAGrowingBlastAndTheGameRunsOn) {
    // The game's own settings, except that a blast grows for 4 s instead of half a
    // second: the program's frames follow the wall clock, and on a busy machine half
    // a second may hold a single frame, so the growth would never be seen between
    // two captures.
    ASSERT_NO_FATAL_FAILURE(
        Launch("game_e2e", "CountPoints = 20\nBornTime = 4.0\nLifeTime = 4.0\n"));
    SavePpm(before_, "fizzor_e2e_1_before.ppm");

    // The blast is a swelling orange disc around the click: far more orange there
    // after the click (a passing target covers a few hundred pixels), and more again
    // as it grows. Captures follow each other as fast as they can be taken, so the
    // disc is seen on its way up, long before it is full grown.
    const int cx = 300, cy = 250;  // window coordinates, y down
    const int a = OrangeAround(before_, cx, cy, 110);
    testsupport::SendClick(d_, w_, cx, cy, Button1);
    Shot early, grown;
    int b = -1, c = -1;
    testsupport::WaitUntil(
        [&] {
            const Shot shot = Capture(d_, w_);
            const int orange = OrangeAround(shot, cx, cy, 110);
            if (b < 0 && orange > a + 1500) {
                early = shot;
                b = orange;
            } else if (b >= 0 && orange > b + 1500) {
                grown = shot;
                c = orange;
            }
            return c >= 0;
        },
        kPatienceSeconds, std::chrono::microseconds(0));
    SavePpm(early, "fizzor_e2e_2_early.ppm");
    SavePpm(grown, "fizzor_e2e_3_grown.ppm");
    EXPECT_GE(b, 0) << "no blast around the click; orange before it: " << a;
    EXPECT_GE(c, 0) << "the blast did not grow; orange before the click " << a
                    << ", when first seen " << b;

    // A right click, and the program goes on drawing: a frame that differs from the
    // last one seen is drawn after the click reached the program's queue.
    testsupport::SendClick(d_, w_, cx, cy, Button3);
    const Shot last = Capture(d_, w_);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Capture(d_, w_).rgb != last.rgb; },
                                       kPatienceSeconds, std::chrono::milliseconds(50)))
        << "no new frame after the right click";
    ExpectRunningWithACleanLog();
}

TEST_F(GameEndToEnd, ARoundRunsToItsEndAndTheNextStartsWithACleanLog) {
    ASSERT_NO_FATAL_FAILURE(Launch("game_e2e_round", ShippedSettings()));

    // The round ends when no blast is left: the targets are no longer drawn and the
    // end panel darkens the field, so the orange is gone from the whole window.
    testsupport::SendClick(d_, w_, 300, 250, Button1);
    Shot over;
    const bool roundOver = WaitForOrange(false, 4 * kPatienceSeconds, over);
    SavePpm(over, "fizzor_e2e_round_over.ppm");
    ASSERT_TRUE(roundOver) << "the round did not end";

    // A right click starts the next round: its targets are drawn.
    testsupport::SendClick(d_, w_, 300, 250, Button3);
    Shot next;
    EXPECT_TRUE(WaitForOrange(true, kPatienceSeconds, next)) << "no new round";
    SavePpm(next, "fizzor_e2e_round_next.ppm");
    ExpectRunningWithACleanLog();
}

TEST_F(GameEndToEnd, WindowDestroyedFromOutsideEndsTheProgramAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Launch("game_e2e_destroyed", ShippedSettings()));
    // What `xdotool windowclose` does: another client destroys the window, while
    // the program draws into it.
    XDestroyWindow(d_, w_);
    XSync(d_, False);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !guard_->Running(); }, kPatienceSeconds,
                                       std::chrono::milliseconds(20)))
        << "the program goes on without its window";
    // Ended as the window's close request ends it: exit code 0 at once, without the
    // shutdown, and nothing the program did after the window was gone failed.
    EXPECT_TRUE(WIFEXITED(guard_->WaitStatus()) && WEXITSTATUS(guard_->WaitStatus()) == 0)
        << "wait status " << guard_->WaitStatus();
    const std::string log = ExpectACleanLog();
    EXPECT_EQ(std::string::npos, log.find("Application shutdown!"));
    const std::string output = ReadFile("game_e2e_destroyed_output.txt");
    EXPECT_EQ(std::string::npos, output.find("X11 error")) << output;
}
