// The real program, on an X server of its own, runs a game folder whose start
// script guards its globals (reading a global it never set is an error) and shows
// that Lua errors the frame meets are reported and the program goes on:
// - a layer with a stage widget whose optional callbacks the script leaves
//   undefined goes on the screen from the script without an error, and the frames
//   run on;
// - the layer's handler names a function the script never defined: the layer's
//   start reaches it, and the log names it in a Lua error entry;
// - a click through X on a display object of the stage, whose touch handler the
//   script bound with fQuery before it made the handler table unreadable: the
//   delivery's lookup of the table fails outside every script's call, the log has
//   that error, the handler does not run, and the frames run on.
// The program keeps running until its window is destroyed, then ends with exit
// code 0. No log entry names the stage widget's optional callbacks: a lookup of a
// missing one that raised would end the program at the widget's first frame.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GameProgram.h"
#include "Support/PrivateXServer.h"
#include "Support/Wait.h"
#include "XWindowDriver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::kPatienceSeconds;
using testsupport::ReadGameLogText;

// The layer "Board": its handler is a function the script never defines, and its
// stage widget "board" draws the display list 1:1 over the whole 1024 x 768 window.
const char kLayers[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Layers>
  <Layer name="Board">
    <Script>onBoardMessage</Script>
    <Controls>
      <FlashWidget name="board" designWidth="1024" designHeight="768" scaleMode="noScale"/>
    </Controls>
  </Layer>
</Layers>
)";

// The pad's window in stage coordinates (y down from the window's top): a scrolling
// container is hit anywhere inside its window, children or not.
constexpr int kPadLeft = 100, kPadTop = 120, kPadRight = 300, kPadBottom = 280;

// The start script: strict globals first, then the layer goes on the screen; the
// pad gets a touch handler, after which the handler table is gone. An effect counts
// the frames (at most one a frame) and logs every 30th.
std::string StartScript() {
    return R"(setmetatable(_G, {
  __newindex = function(t, k, v) rawset(t, k, v) end,
  __index = function(t, k) error("undefined global " .. tostring(k), 2) end,
})

GUI:LoadLayers("layers.xml")
Screen:pushLayer("Board")
WriteMessage("board layer pushed")

local stage = GUI:getLayer("Board"):getWidget("board"):DisplayObject()
local pad = CreateFlashScrollingContainer()" +
           std::to_string(kPadLeft) + ", " + std::to_string(kPadTop) + ", " +
           std::to_string(kPadRight) + ", " + std::to_string(kPadBottom) + R"(, true, true)
stage:addChild(pad)
fQuery(pad):bind(TouchBegin, function(event) WriteMessage("pad touch handler ran") end)
fquery_handlers = nil

-- A step of its own for each frame: an effect started in a frame's effects update
-- first runs in the next one, and its short sleep keeps it from running at once.
local frames = 0
local function countFrame()
  frames = frames + 1
  if frames % 30 == 0 then
    WriteMessage("frames run: " .. frames)
  end
  FX(seq(sleep(0.001), lua(countFrame)))
end
FX(seq(sleep(0.001), lua(countFrame)))
)";
}

bool Contains(const std::string& text, const std::string& part, size_t from = 0) {
    return text.find(part, from) != std::string::npos;
}

// The program started from a game folder written by the test, on an X server of
// its own. Reports answer themselves (CI set): a Lua error shows no dialog that
// would hold the program until someone answers it.
class StrictScriptEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
            GTEST_SKIP() << "no X display";
        }
        folder_ = fs::current_path() / "strict_script_e2e";
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "base_p");
        std::ofstream(folder_ / "base_p" / "start.lua") << StartScript();
        std::ofstream(folder_ / "base_p" / "layers.xml") << kLayers;

        server_.reset(new testsupport::PrivateXServer);
        ASSERT_TRUE(server_->Started()) << "Xvfb did not start";
        const pid_t child =
            testsupport::StartGameProgram(folder_, "strict_script_e2e_output.txt", {"CI=1"});
        ASSERT_GE(child, 0);
        guard_.reset(new testsupport::ChildGuard(child));

        d_ = XOpenDisplay(nullptr);
        ASSERT_NE(d_, nullptr);
        XSetErrorHandler(testsupport::IgnoreXError);
        w_ = testsupport::WaitForGameWindow(d_);
        ASSERT_NE(w_, 0u) << "no window titled Fizzor Game";
    }
    void TearDown() override {
        if (d_ != nullptr) {
            XCloseDisplay(d_);
            d_ = nullptr;
        }
        guard_.reset();
        server_.reset();
    }

    bool WaitForLog(const std::string& part, size_t from = 0) {
        return testsupport::WaitForGameLog(*guard_, folder_, part, from);
    }

    // What the program wrote to its standard output and error, for failure messages.
    static std::string Output() { return testsupport::ReadFile("strict_script_e2e_output.txt"); }

    fs::path folder_;
    std::unique_ptr<testsupport::PrivateXServer> server_;
    std::unique_ptr<testsupport::ChildGuard> guard_;
    Display* d_ = nullptr;
    ::Window w_ = 0;
};

}  // namespace

TEST_F(StrictScriptEndToEnd, LuaErrorsOfTheFrameAreReportedAndTheProgramGoesOn) {
    // The layer went on the screen from the script, its start reached the handler
    // the script never defined, and the frames run on: thirty effect steps, each
    // in a frame of its own.
    ASSERT_TRUE(WaitForLog("frames run: 30"))
        << "the frames did not run; running: " << guard_->Running() << "\n"
        << ReadGameLogText(folder_) << Output();
    std::string log = ReadGameLogText(folder_);
    EXPECT_TRUE(Contains(log, "board layer pushed")) << log;
    EXPECT_TRUE(
        Contains(log, "LUA: Error in call \"onBoardMessage\": undefined global onBoardMessage"))
        << log;
    // Nothing yet reads the handler table.
    ASSERT_FALSE(Contains(log, "undefined global fquery_handlers")) << log;

    // A click on the middle of the pad: its touch handler is looked up in the table
    // the script made unreadable.
    testsupport::SendClick(d_, w_, (kPadLeft + kPadRight) / 2, (kPadTop + kPadBottom) / 2, Button1);
    ASSERT_TRUE(WaitForLog("undefined global fquery_handlers"))
        << "the click's delivery reported nothing; running: " << guard_->Running() << "\n"
        << ReadGameLogText(folder_) << Output();

    // The frames run on after the error: a frame count is logged after it.
    log = ReadGameLogText(folder_);
    const size_t error = log.find("undefined global fquery_handlers");
    EXPECT_TRUE(WaitForLog("frames run: ", error))
        << "no frame ran after the click's error; running: " << guard_->Running() << "\n"
        << ReadGameLogText(folder_) << Output();
    ASSERT_TRUE(guard_->Running()) << "wait status " << guard_->WaitStatus() << "\n"
                                   << ReadGameLogText(folder_) << Output();

    // A window destroyed by another client ends the program with exit code 0.
    XDestroyWindow(d_, w_);
    XSync(d_, False);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !guard_->Running(); }, kPatienceSeconds,
                                       std::chrono::milliseconds(20)))
        << "the program goes on without its window";
    EXPECT_TRUE(WIFEXITED(guard_->WaitStatus()) && WEXITSTATUS(guard_->WaitStatus()) == 0)
        << "wait status " << guard_->WaitStatus() << "\n"
        << ReadGameLogText(folder_) << Output();

    log = ReadGameLogText(folder_);
    // The handler never ran: its table could not be read.
    EXPECT_FALSE(Contains(log, "pad touch handler ran")) << log;
    // The stage widget's optional callbacks (onboardInitialized, onboardCreate, ...)
    // are simply not there: no entry names one.
    EXPECT_FALSE(Contains(log, "onboard")) << log;
}
