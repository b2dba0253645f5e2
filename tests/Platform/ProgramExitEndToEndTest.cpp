// The real program, each run on an X server of its own, ended every way a game can
// end it, each time with a game folder that keeps alive what the engine tears down
// on the way out: scrolling containers and sprites the script dropped (only the
// display-object collector holds them, the sprites with an fQuery handler), a
// stage widget whose display list has a scrolling container with an fQuery touch
// handler and a tween, a video with a sound track, script threads (one with a
// child), waiting timers, a looping sound, and values that only detached script
// threads hold, whose finalizers use the time machine, start a tween and make a
// display object (as do the stage widgets' callbacks when they are deinitialized).
// Each row of the table ends it from one place (the start script, a script thread,
// an fx step and an fx step's code string, a layer's message handler, a stage
// widget's callback, a touch handler) with `os.exit` or `StopApplication`, or from
// outside: the window's close request, SIGTERM, Ctrl+C or SIGHUP (the orderly shutdown,
// then the end of main and the static destructors), or the X server going away.
// Every row must end with its status and no sanitizer report, the log written up to
// the end, and a file that the script left open flushed; only the orderly shutdown
// runs the pending finalizers, and only it runs anything after the quit (the sound
// thread's exit handler, which a plain exit() would run, says so in the log).
// Beside the table: a script that drops a scrolling container, collects the
// garbage and calls `os.exit(0)`, which once crashed the program on its way out;
// and a lost display with finalizers pending, which once ended the program in an
// abort, its open file lost, after a swap that kept the program busy for seconds.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameProgram.h"
#include "Support/Display.h"
#include "Support/OggVorbis.h"
#include "Support/PrivateXServer.h"
#include "Support/TextCount.h"
#include "Support/Tone.h"
#include "Support/VideoWriter.h"
#include "Support/Wait.h"
#include "XWindowDriver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Count;
using testsupport::kPatienceSeconds;
using testsupport::Tail;

// "Board" shows the stage that the script fills and a video with a sound track, which
// the video manager's threads decode; "Ending", which a frame pushes, has a message
// handler and a stage widget with a callback of its own. Both stages draw 1:1 over
// the whole 1024 x 768 window.
const char kLayers[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Layers>
  <Layer name="Board">
    <Controls>
      <FlashWidget name="board" designWidth="1024" designHeight="768" scaleMode="noScale"/>
      <VideoWidget name="clip" loop="true">
        <file path="clip.ogv"/>
        <rectangle x="0" y="0" width="16" height="16"/>
      </VideoWidget>
    </Controls>
  </Layer>
  <Layer name="Ending">
    <Script>onEndingMessage</Script>
    <Controls>
      <FlashWidget name="ending" designWidth="1024" designHeight="768" scaleMode="noScale"/>
    </Controls>
  </Layer>
</Layers>
)";

const char kSounds[] =
    R"(<Resources><Sounds><sample id='tone' path='tone.ogg'/></Sounds></Resources>
)";

// The pad's window in stage coordinates (y down from the window's top).
constexpr int kPadLeft = 100, kPadTop = 120, kPadRight = 300, kPadBottom = 280;

// How long a program may take to end once its X server has gone: it notices at its
// next frame's event pump, which even a sanitizer build on a loaded machine reaches
// within a second or two; a driver kept busy by the lost connection takes tens of
// seconds.
constexpr double kDisplayLostPatience = 10.0;

// What the test does once the frames run.
enum class Act { Nothing, Click, CloseWindow, Terminate, Interrupt, HangUp, EndXServer };

struct Ending {
    const char* what;
    // The place whose call to finish() ends the program ("outside" when no script
    // call does), and the Lua code that ends it there.
    const char* place;
    const char* call;
    Act act;
    int status;
    // Whether the orderly shutdown runs (only the quit message, from the signal,
    // asks for it).
    bool shutdown;
};

const Ending kEndings[] = {
    {"os.exit(3) from the start script", "start script", "os.exit(3)", Act::Nothing, 3, false},
    {"os.exit(4) from a script thread", "script thread", "os.exit(4)", Act::Nothing, 4, false},
    {"os.exit(5) from an fx step", "fx step", "os.exit(5)", Act::Nothing, 5, false},
    {"os.exit(6) from a layer's message handler", "message handler", "os.exit(6)", Act::Nothing, 6,
     false},
    {"os.exit(7) from a stage widget's callback", "stage widget callback", "os.exit(7)",
     Act::Nothing, 7, false},
    {"os.exit(8) from an fQuery touch handler", "touch handler", "os.exit(8)", Act::Click, 8,
     false},
    {"os.exit() from an fx step's code", "fx code", "os.exit()", Act::Nothing, 0, false},
    {"StopApplication from a script thread", "script thread", "StopApplication()", Act::Nothing, 0,
     false},
    {"the window's close request", "outside", "", Act::CloseWindow, 0, false},
    {"SIGTERM: the orderly shutdown, then the end of main", "outside", "", Act::Terminate, 0, true},
    {"Ctrl+C (SIGINT): the orderly shutdown, then the end of main", "outside", "", Act::Interrupt,
     0, true},
    {"SIGHUP: the orderly shutdown, then the end of main", "outside", "", Act::HangUp, 0, true},
    {"the X server goes away: the window's event", "outside", "", Act::EndXServer, 1, false},
};

// The start script: the ending's place and call first, then everything that stays
// alive. Each place calls finish(); only the ending's own place ends the program
// there. "ending.txt" is written and never closed.
std::string StartScript(const Ending& ending) {
    return std::string("endingPlace = '") + ending.place + "'\n" +
           "local out = io.open('ending.txt', 'w')\n"
           "function finish(place)\n"
           "  if place ~= endingPlace then return end\n"
           "  WriteMessage('ending from ' .. place)\n"
           "  out:write('ending from ' .. place .. '\\n')\n"
           "  " +
           ending.call + "\n" + "end\n" + R"lua(
LoadResource('sounds.xml')
Sound:PlaySample('tone', true)

GUI:LoadLayers('layers.xml')
Screen:pushLayer('Board')
local stage = GUI:getLayer('Board'):getWidget('board'):DisplayObject()

-- On the stage: a scrolling container with a child and a touch handler, which a
-- tween fades for an hour. Once the script has let go of it, only the collector
-- and the tween hold it.
do
  local pad = CreateFlashScrollingContainer()lua" +
           std::to_string(kPadLeft) + ", " + std::to_string(kPadTop) + ", " +
           std::to_string(kPadRight) + ", " + std::to_string(kPadBottom) + R"lua(, true, true)
  stage:addChild(pad)
  pad:addChild(CreateFlashSprite())
  fQuery(pad):bind(TouchBegin, function() finish('touch handler') end)
  FX(effect(tween(alpha(pad), linear(1, 0.5)), 3600))
end
-- Timers that wait (nothing steps the global time machine in this game).
timeMachine:doString("WriteMessage('an hour passed')", 3600000)
timeMachine:doMessage(Message('lua:onEndingMessage', 'an hour passed'), 3600000)

function onEndingMessage(message)
  if message:is('Layer', 'Init') then finish('message handler') end
end
function onendingInitialized(stage) finish('stage widget callback') end
FX(seq(sleep(0.2), lua(function() finish('fx step') end)))
FX(seq(sleep(0.2), lua("finish('fx code')")))

-- Detached, with a child that its first step makes: once the script has let go of
-- it, only the global manager, which no frame steps, holds it.
do
  local parent = SpawnLuaThread(function()
    SpawnLuaThread(function() while true do coroutine.yield() end end)
    while true do coroutine.yield() end
  end)
  parent:Update(0)
  parent:Detach()
end
-- Values that only detached script threads hold, and the stage widgets' callbacks
-- when they are deinitialized: both use the time machine, start a tween and make a
-- display object. The finalizers run once the threads are released.
local function useEverything(what)
  timeMachine:doString("WriteMessage('too late')", 1000)
  FX(seq(sleep(1), lua(function() end)))
  CreateFlashSprite()
  out:write(what .. '\n')
end
for i = 1, 2 do
  local holder = SpawnLuaThread(function()
    local value = newproxy(true)
    getmetatable(value).__gc = function() useEverything('finalizer ran') end
    while true do coroutine.yield() end
  end)
  holder:Update(0)
  holder:Detach()
end
function onboardDeinitialized(stage) useEverything('board deinitialized') end
function onendingDeinitialized(stage) useEverything('ending deinitialized') end

-- A child of the start script's thread, stepped with it before the first frame.
SpawnLuaThread(function()
  for step = 1, 3 do coroutine.yield() end
  finish('script thread')
end)

-- One step a frame (an effect started in a frame's effects update first runs in
-- the next one, and its short sleep keeps it from running at once).
local frames = 0
local function countFrame()
  frames = frames + 1
  if frames == 10 then WriteMessage('frames run') end
  -- Under "Board", which keeps the input.
  if frames == 12 then Screen:pushLayerBefore('Ending', 'Board') end
  FX(seq(sleep(0.001), lua(countFrame)))
end
FX(seq(sleep(0.001), lua(countFrame)))

-- Dropped: only the collector holds them (and a handler one of them).
for i = 1, 3 do
  local dropped = CreateFlashScrollingContainer(0, 0, 100, 80, true, true)
  local sprite = CreateFlashSprite()
  fQuery(sprite):bind(TouchBegin, function() end)
end
collectgarbage()
collectgarbage()
-- From now on every allocation runs a whole collection, finalizers included: the
-- first one after the holders' release would run their finalizers, wherever it is.
collectgarbage('setpause', 0)
collectgarbage('setstepmul', 1000000)
collectgarbage()

WriteMessage('everything is alive')
out:write('everything is alive\n')
finish('start script')
)lua";
}

// A second of video, ten 16 x 16 frames of one colour each, with a tone.
std::vector<uint8_t> Clip() {
    std::vector<testsupport::RgbPicture> pictures;
    for (const testsupport::Rgb& colour : testsupport::TenDistinctColours()) {
        pictures.push_back(testsupport::RgbPicture::Solid(16, 16, colour));
    }
    testsupport::SoundTrack sound;
    sound.pcm = testsupport::Tone(1, sound.rate, sound.rate, 440.0f, {0.5f});
    return testsupport::WriteVideo(testsupport::VideoFormat(), pictures, &sound);
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Game folders written by the test, and the program started there on an X server
// of the test's own. Reports answer themselves (CI set): a report shows no dialog
// that would hold the program.
class ProgramExitEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::HasDisplay()) {
            GTEST_SKIP() << "no X display";
        }
    }

    // A fresh game folder named `name` beside the test with the start script, the
    // layers, a sound and a video.
    static fs::path WriteGameFolder(const std::string& name, const std::string& startScript) {
        const fs::path folder = fs::current_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder / "base_p");
        std::ofstream(folder / "base_p" / "start.lua") << startScript;
        std::ofstream(folder / "base_p" / "layers.xml") << kLayers;
        std::ofstream(folder / "base_p" / "sounds.xml") << kSounds;
        WriteBytes(folder / "base_p" / "tone.ogg", testsupport::OggTone(1, 8000, 1.0f));
        WriteBytes(folder / "base_p" / "clip.ogv", Clip());
        return folder;
    }

    // Starts the program in the folder on the X server named in DISPLAY, its output
    // in <folder>_output.txt.
    static std::unique_ptr<testsupport::ChildGuard> Start(const fs::path& folder) {
        const pid_t child =
            testsupport::StartGameProgram(folder, folder.string() + "_output.txt", {"CI=1"});
        return std::unique_ptr<testsupport::ChildGuard>(
            child < 0 ? nullptr : new testsupport::ChildGuard(child));
    }

    static std::string Output(const fs::path& folder) {
        return testsupport::ReadFile(folder.string() + "_output.txt");
    }

    static std::string ExpectEndedCleanly(testsupport::ChildGuard& program, const fs::path& folder,
                                          int status) {
        return testsupport::ExpectEndedCleanly(program, folder, Output(folder), status);
    }

    // Clicks on the pad or sends the close request through a connection of the
    // test's own, closed before the program ends.
    static void SendToWindow(Act act) {
        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        XSetErrorHandler(testsupport::IgnoreXError);
        const ::Window w = testsupport::WaitForGameWindow(d);
        EXPECT_NE(w, 0u) << "no window titled Fizzor Game";
        if (w != 0 && act == Act::Click) {
            testsupport::SendClick(d, w, (kPadLeft + kPadRight) / 2, (kPadTop + kPadBottom) / 2,
                                   Button1);
        } else if (w != 0) {
            testsupport::SendClose(d, w);
        }
        XCloseDisplay(d);
    }
};

}  // namespace

TEST_F(ProgramExitEndToEnd, EveryEndingEndsCleanlyWithItsStatus) {
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.what);
        std::unique_ptr<testsupport::PrivateXServer> server(new testsupport::PrivateXServer);
        ASSERT_TRUE(server->Started()) << "Xvfb did not start";
        const fs::path folder = WriteGameFolder("program_exit_e2e", StartScript(ending));
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
        ASSERT_TRUE(program);

        if (ending.act != Act::Nothing) {
            ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "frames run"))
                << "running: " << program->Running() << "\n"
                << Tail(testsupport::ReadGameLogText(folder)) << Tail(Output(folder));
            if (ending.act == Act::Terminate || ending.act == Act::Interrupt ||
                ending.act == Act::HangUp) {
                const int signal = ending.act == Act::Terminate   ? SIGTERM
                                   : ending.act == Act::Interrupt ? SIGINT
                                                                  : SIGHUP;
                ASSERT_EQ(kill(program->Pid(), signal), 0);
            } else if (ending.act == Act::EndXServer) {
                server.reset();
            } else {
                SendToWindow(ending.act);
            }
        }
        ASSERT_TRUE(testsupport::WaitForGameEnd(
            *program, ending.act == Act::EndXServer ? kDisplayLostPatience : kPatienceSeconds))
            << "the program goes on\n"
            << Tail(testsupport::ReadGameLogText(folder)) << Tail(Output(folder));

        const std::string log = ExpectEndedCleanly(*program, folder, ending.status);
        EXPECT_TRUE(Contains(log, "everything is alive")) << Tail(log);
        EXPECT_EQ(Contains(log, "Application shutdown!"), ending.shutdown) << Tail(log);
        EXPECT_EQ(Contains(log, "Stopping audio update thread"), ending.shutdown) << Tail(log);
        const std::string written = testsupport::ReadFile(folder / "ending.txt");
        EXPECT_TRUE(Contains(written, "everything is alive\n")) << written;
        // The finalizers run within the orderly shutdown, while everything they use
        // is whole; otherwise never. The stages, which the screen holds to its end,
        // are deinitialized only after the scripts have ended: no callback runs.
        EXPECT_EQ(Count(written, "finalizer ran\n"), ending.shutdown ? 2u : 0u) << written;
        EXPECT_FALSE(Contains(written, "deinitialized")) << written;
        if (std::string(ending.place) != "outside") {
            const std::string line = std::string("ending from ") + ending.place;
            EXPECT_TRUE(Contains(log, line)) << Tail(log);
            EXPECT_TRUE(Contains(written, line + "\n")) << written;
        }
    }
}

TEST_F(ProgramExitEndToEnd, OsExitAfterADroppedScrollingContainerEndsCleanly) {
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.Started()) << "Xvfb did not start";
    const fs::path folder = WriteGameFolder("program_exit_dropped_container", R"(
do
  local container = CreateFlashScrollingContainer(0, 0, 100, 80, true, true)
end
collectgarbage()
collectgarbage()
WriteMessage('before os.exit')
os.exit(0)
)");
    std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                       << Tail(Output(folder));

    const std::string log = ExpectEndedCleanly(*program, folder, 0);
    EXPECT_TRUE(Contains(log, "before os.exit")) << Tail(log);
}

// The script that once ended the Release program in an abort when its display went
// away, with the file it left open empty: detached threads hold values whose
// finalizers use the time machine and start a tween. The program ends at once with
// the lost display's status, the log and the file written.
TEST_F(ProgramExitEndToEnd, ALostDisplayWithFinalizersPendingEndsAtOnceAndKeepsTheFile) {
    std::unique_ptr<testsupport::PrivateXServer> server(new testsupport::PrivateXServer);
    ASSERT_TRUE(server->Started()) << "Xvfb did not start";
    const fs::path folder = WriteGameFolder("program_exit_lost_display", R"lua(
KEEP = io.open("kept.txt", "w")
KEEP:write("kept=true\n")
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000000)
local function holder()
  local p = newproxy(true)
  getmetatable(p).__gc = function()
    timeMachine:doString("WriteMessage('late')", 1000)
    FX(seq(sleep(1), lua(function() end)))
  end
  while true do coroutine.yield() end
end
for i = 1, 4 do
  local t = SpawnLuaThread(holder)
  t:Update(0)
  t:Detach()
end
collectgarbage()
collectgarbage()
timeMachine:doString("WriteMessage('an hour')", 3600000)
)lua" + std::string(testsupport::kFramesRunScript));
    std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "frames run"))
        << Tail(testsupport::ReadGameLogText(folder)) << Tail(Output(folder));
    server.reset();
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program, kDisplayLostPatience))
        << "the program goes on\n"
        << Tail(testsupport::ReadGameLogText(folder)) << Tail(Output(folder));

    const std::string log = ExpectEndedCleanly(*program, folder, 1);
    EXPECT_TRUE(Contains(log, "The connection to the X display was lost")) << Tail(log);
    EXPECT_EQ(testsupport::ReadFile(folder / "kept.txt"), "kept=true\n");
}
