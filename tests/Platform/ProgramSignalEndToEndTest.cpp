// The real program, each run on an X server of its own, asked to end by signals in
// the states where a signal once failed to end it in order: a report's dialog
// waiting for its answer (the end was the dialog's Cancel, an abort that lost what
// the script wrote), finalizers that only a second or third collection reaches or
// that raise, a finalizer or a frame that never returns (no signal but SIGKILL
// ended it), a script blocked in a read or a write whose lock the end at once waited
// for, the program's first moments (the signal's default action ended it; a second
// signal there left the log's page open), a script waiting in os.execute (which
// ignored Ctrl+C meanwhile), an X server gone with the signal (the end sent it
// requests), and a program started with a signal ignored (the signal ended it); and
// the programs a script starts, which once inherited an ignored SIGPIPE and the
// engine's own descriptors, and got a signal that the program was started with
// ignored at its default.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "GameProgram.h"
#include "Support/Display.h"
#include "Support/PrivateXServer.h"
#include "Support/TextCount.h"
#include "Support/Wait.h"
#include "XWindowDriver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Count;
using testsupport::Tail;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Whether the signal is pending for the process, for the whole process or a thread
// of it; false once its handler has been called (or the process is gone).
bool Pending(pid_t pid, int signal) {
    const uint64_t bit = uint64_t{1} << (signal - 1);
    std::error_code gone;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            for (const char* field : {"SigPnd:", "ShdPnd:"}) {
                if (line.compare(0, std::strlen(field), field) == 0 &&
                    (std::stoull(line.substr(std::strlen(field)), nullptr, 16) & bit) != 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Sends the signal and waits until the program's handler has taken it: two signals
// pending at once would be handled in the order of their numbers, not of sending.
void Signal(testsupport::ChildGuard& program, int signal) {
    ASSERT_EQ(kill(program.Pid(), signal), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Pending(program.Pid(), signal); }))
        << strsignal(signal) << " stays pending";
}

// A game folder holding only the start script; the program started there on an X
// server of the test's own, which ends with the test.
class ProgramSignalEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::HasDisplay()) {
            GTEST_SKIP() << "no X display";
        }
        _server.reset(new testsupport::PrivateXServer);
        ASSERT_TRUE(_server->Started()) << "Xvfb did not start";
    }

    static fs::path WriteGameFolder(const std::string& name, const std::string& startScript) {
        const fs::path folder = fs::current_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder / "base_p");
        std::ofstream(folder / "base_p" / "start.lua") << startScript;
        return folder;
    }

    // Reports answer themselves (CI set) unless `environment` says otherwise.
    static std::unique_ptr<testsupport::ChildGuard> Start(
        const fs::path& folder, const std::vector<std::string>& environment = {"CI=1"},
        const testsupport::StartOptions& options = {}) {
        const pid_t child = testsupport::StartGameProgram(folder, folder.string() + "_output.txt",
                                                          environment, options);
        return std::unique_ptr<testsupport::ChildGuard>(
            child < 0 ? nullptr : new testsupport::ChildGuard(child, options.ownGroup));
    }

    static std::string Output(const fs::path& folder) {
        return testsupport::ReadFile(folder.string() + "_output.txt");
    }

    // The ends of the log and of the output, for failure messages.
    static std::string Tails(const fs::path& folder) {
        return Tail(testsupport::ReadGameLogText(folder)) + Tail(Output(folder));
    }

    static std::string ExpectEndedCleanly(testsupport::ChildGuard& program, const fs::path& folder,
                                          int status) {
        return testsupport::ExpectEndedCleanly(program, folder, Output(folder), status);
    }

private:
    std::unique_ptr<testsupport::PrivateXServer> _server;
};

// The report's dialog, captioned "Error!", waited for on the test's own connection;
// the server is held still while its tree is walked.
bool WaitForTheDialog(testsupport::ChildGuard& program) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return false;
    }
    XSetErrorHandler(testsupport::IgnoreXError);
    const bool shown = testsupport::WaitUntil(
        [&] {
            XGrabServer(d);
            const ::Window dialog =
                testsupport::FindWindowTitled(d, DefaultRootWindow(d), "Error!");
            XUngrabServer(d);
            XFlush(d);
            return dialog != 0 || !program.Running();
        },
        testsupport::kPatienceSeconds, std::chrono::milliseconds(20));
    XCloseDisplay(d);
    return shown && program.Running();
}

}  // namespace

// A player's program after a script fault: the dialog waits, and the user ends the
// program from the terminal or the desktop. It ends as at any other time: the
// orderly shutdown, status 0, the file the script left open written.
TEST_F(ProgramSignalEndToEnd, ASignalWhileTheDialogWaitsTakesTheOrderlyShutdown) {
    struct Case {
        const char* when;
        const char* fault;
        int signal;
    };
    const Case cases[] = {
        {"during start-up", "error('the start script fails')", SIGTERM},
        {"in a script thread's first step",
         "SpawnLuaThread(function() error('a script thread fails at once') end)", SIGINT},
        {"in a frame's fx step",
         "FX(seq(sleep(0.05), lua(function() error('an fx step fails') end)))", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + ", " + strsignal(c.signal));
        const fs::path folder = WriteGameFolder("program_signal_dialog",
                                                "KEEP = io.open('kept.txt', 'w')\n"
                                                "KEEP:write('kept=true\\n')\n" +
                                                    std::string(c.fault) + "\n");
        // Without CI the report waits for its answer in the dialog.
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder, {"CI"});
        ASSERT_TRUE(program);
        ASSERT_TRUE(WaitForTheDialog(*program)) << "no dialog\n" << Tails(folder);
        Signal(*program, c.signal);
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string log = ExpectEndedCleanly(*program, folder, 0);
        EXPECT_TRUE(Contains(log, "Lua error")) << Tail(log);
        EXPECT_TRUE(Contains(log, "Application shutdown!")) << Tail(log);
        EXPECT_EQ(testsupport::ReadFile(folder / "kept.txt"), "kept=true\n");
    }
}

// Values that only detached script threads hold, the handles of the threads dropped
// and not yet collected: the shutdown's first collection frees the handles, a later
// one the coroutines and their values. Two of the finalizers raise; each is reported
// once, and every other one runs. A finalizer that makes a new value with a
// finalizer each time it runs does not keep the program from ending. The collector
// runs at its default settings.
TEST_F(ProgramSignalEndToEnd, TheShutdownRunsEveryPendingFinalizer) {
    const fs::path folder = WriteGameFolder("program_signal_finalizers", R"lua(
FIN = io.open("fin.txt", "w")
for i = 1, 6 do
  local t = SpawnLuaThread(function()
    local p = newproxy(true)
    getmetatable(p).__gc = function()
      if i % 3 == 0 then error("finalizer " .. i .. " raises") end
      FIN:write("finalizer " .. i .. " ran\n")
    end
    while true do coroutine.yield() end
  end)
  t:Update(0)
  t:Detach()
end
local function breed()
  local p = newproxy(true)
  getmetatable(p).__gc = breed
end
breed()
)lua" + std::string(testsupport::kFramesRunScript));
    std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "frames run")) << Tails(folder);
    Signal(*program, SIGTERM);
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n" << Tails(folder);

    const std::string log = ExpectEndedCleanly(*program, folder, 0);
    const std::string ran = testsupport::ReadFile(folder / "fin.txt");
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("finalizer " + std::to_string(i));
        const std::string id = "finalizer " + std::to_string(i);
        EXPECT_EQ(Count(ran, id + " ran\n"), i % 3 == 0 ? 0u : 1u) << ran;
        EXPECT_EQ(Count(log, id + " raises"), i % 3 == 0 ? 1u : 0u) << Tail(log);
    }
}

// The end that the first signal asked for never comes: a frame's script loops, or a
// finalizer that the shutdown runs does. The second signal ends the program at once,
// with 128 + its number, the log written out and the file the script left open too.
TEST_F(ProgramSignalEndToEnd, ASecondSignalEndsWhatNeverReturns) {
    struct Case {
        const char* what;
        const char* script;
        const char* loops;  // the log's line once the script loops
        int first;
        int second;
        bool shutdown;
    };
    const Case cases[] = {
        {"an fx step loops in a frame", R"lua(
FX(seq(sleep(0.05), lua(function() WriteMessage("the frame loops") forever() end)))
)lua",
         "the frame loops", SIGINT, SIGHUP, false},
        {"a finalizer loops in the shutdown", R"lua(
local t = SpawnLuaThread(function()
  local p = newproxy(true)
  getmetatable(p).__gc = function() WriteMessage("the finalizer loops") forever() end
  while true do coroutine.yield() end
end)
t:Update(0)
t:Detach()
FX(seq(sleep(0.05), lua(function() WriteMessage("frames run") end)))
)lua",
         "frames run", SIGTERM, SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop makes garbage, as most do: a thread under ThreadSanitizer takes a
        // signal only at its next call into the C library, an allocation among them.
        const fs::path folder = WriteGameFolder(
            "program_signal_twice",
            std::string("KEEP = io.open('kept.txt', 'w')\nKEEP:write('kept=true\\n')\n"
                        "function forever() while true do local garbage = {} end end\n") +
                c.script);
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
        ASSERT_TRUE(program);
        ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, c.loops)) << Tails(folder);
        Signal(*program, c.first);
        if (c.shutdown) {
            ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "the finalizer loops"))
                << Tails(folder);
        }
        ASSERT_TRUE(program->Running()) << Tails(folder);
        Signal(*program, c.second);
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string log = ExpectEndedCleanly(*program, folder, 128 + c.second);
        EXPECT_TRUE(Contains(log, "A second termination signal came")) << Tail(log);
        EXPECT_EQ(Contains(log, "Application shutdown!"), c.shutdown) << Tail(log);
        EXPECT_EQ(testsupport::ReadFile(folder / "kept.txt"), "kept=true\n");
    }
}

// What the engine does with signals for itself (a broken pipe that must not end it,
// the termination signals it routes) reaches no program that a script starts: those
// start with every signal at its default and none blocked. So a child that writes
// until it is stopped ends when the script closes its pipe after one line, instead
// of writing on into the closed pipe until it ends by itself.
TEST_F(ProgramSignalEndToEnd, ProgramsAScriptStartsGetTheDefaultSignals) {
    const fs::path folder = WriteGameFolder("program_signal_children", R"lua(
local out = io.open("popen.txt", "w")
local probe = io.popen("grep -E '^Sig(Ign|Blk):' /proc/self/status")
out:write(probe:read("*a"))
probe:close()
out:close()
os.execute("grep -E '^Sig(Ign|Blk):' /proc/self/status > execute.txt")
local writer = io.popen([[
i=0
while [ $i -lt 100000 ]; do echo line; i=$((i + 1)); done 2>/dev/null
echo "the writer ended by itself" > ended.txt
]])
WriteMessage("the writer wrote " .. writer:read("*l"))
writer:close()
WriteMessage("the writer is closed")
StopApplication()
)lua");
    std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n" << Tails(folder);

    const std::string log = ExpectEndedCleanly(*program, folder, 0);
    EXPECT_TRUE(Contains(log, "the writer wrote line")) << Tail(log);
    EXPECT_TRUE(Contains(log, "the writer is closed")) << Tail(log);
    EXPECT_FALSE(fs::exists(folder / "ended.txt")) << "the writer wrote on into the closed pipe";
    for (const char* file : {"popen.txt", "execute.txt"}) {
        SCOPED_TRACE(file);
        std::istringstream lines(testsupport::ReadFile(folder / file));
        int masks = 0;
        for (std::string line; std::getline(lines, line); ++masks) {
            // Signals 1 to 31; the C library keeps its own two above them ignored in
            // what it starts.
            EXPECT_EQ(std::stoull(line.substr(line.find(':') + 1), nullptr, 16) & 0x7fffffffu, 0u)
                << line;
        }
        EXPECT_EQ(masks, 2);
    }
}

namespace {

// Whether the process's main thread is in the system call `number` (SYS_read,
// SYS_write), as /proc shows it; false when that cannot be read.
bool InSystemCall(pid_t pid, long number) {
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long current = -1;
    return static_cast<bool>(call >> current) && current == number;
}

// A pipe whose ends only the test holds: they reach the program only as the standard
// stream it is given.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int end : ends) {
            if (end >= 0) {
                close(end);
            }
        }
    }
    int ReadEnd() const { return ends[0]; }
    int WriteEnd() const { return ends[1]; }
};

// What the pipe holds, read until it is empty, without waiting.
std::string Drain(int readEnd) {
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof(buffer))) > 0;) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// A script's command that runs until the test creates the file "go" in the game
// folder or the program is gone, and then ends with 5; it creates "started" first.
const char kWaitingChildScript[] = R"lua(
CHILD = [[: > started; while [ ! -e go ] && kill -0 $PPID 2>/dev/null; do sleep 0.1; done; exit 5]]
function WaitForTheChild()
  local status = os.execute(CHILD)
  local out = io.open("status.txt", "w")
  out:write(status)
  out:close()
end
)lua";

// Sends the signal to the program's process group, as a terminal's Ctrl+C does, and
// waits until the program's handler has taken it.
void SignalGroup(testsupport::ChildGuard& program, int signal) {
    ASSERT_EQ(killpg(program.Pid(), signal), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !Pending(program.Pid(), signal); }))
        << strsignal(signal) << " stays pending";
}

// The test's own descriptors above the standard streams that a program it starts
// inherits (those not close-on-exec), ascending: whatever ran the test left them.
std::vector<int> InheritedDescriptors() {
    std::vector<int> descriptors;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        const int flags = fcntl(descriptor, F_GETFD);
        if (descriptor > 2 && flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            descriptors.push_back(descriptor);
        }
    }
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

}  // namespace

// The first signal's end never comes because a frame's script waits in a call that
// holds a lock the old end at once took (the stream's, or the log's): it reads the
// output of a program it started, or an open standard input, or its log waits on a
// standard error that nobody reads. The second signal ends the program all the same,
// within the end's own bound, with 128 + its number, the log and the script's file
// written out.
TEST_F(ProgramSignalEndToEnd, ASecondSignalEndsWhateverAScriptWaitsIn) {
#if defined(__SANITIZE_THREAD__)
    // The program is built as this test is. ThreadSanitizer hands a signal to the
    // program's handler only when the thread that took it calls into the C library
    // again or waits in a call it knows to block; a read or write inside fread, fgets
    // or fwrite is neither, so the signals wait behind the very call they must end.
    GTEST_SKIP() << "ThreadSanitizer holds signals back from a thread blocked in stdio";
#endif
    enum class Piped { Nothing, Input, Output };
    struct Case {
        const char* what;
        const char* wait;  // the script's call that does not return
        Piped pipe;        // the standard stream that is a pipe of the test's
        long call;         // the system call the main thread then waits in
        int first;
        int second;
    };
    const Case cases[] = {
        // The child ends by itself once the program has gone.
        {"the output of a program it started",
         "io.popen('while kill -0 $PPID 2>/dev/null; do sleep 0.1; done'):read('*a')",
         Piped::Nothing, SYS_read, SIGTERM, SIGTERM},
        {"an open standard input", "io.read()", Piped::Input, SYS_read, SIGTERM, SIGINT},
        {"a standard error that nobody reads",
         "while true do WriteMessage(string.rep('x', 1000)) end", Piped::Output, SYS_write, SIGHUP,
         SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = WriteGameFolder(
            "program_signal_waits",
            std::string("KEEP = io.open('kept.txt', 'w')\nKEEP:write('kept=true\\n')\n"
                        "FX(seq(sleep(0.05), lua(function()\n"
                        "  WriteMessage('the script waits')\n  ") +
                c.wait + "\nend)))\n");
        Pipe pipe;
        testsupport::StartOptions options;
        options.input = c.pipe == Piped::Input ? pipe.ReadEnd() : -1;
        options.output = c.pipe == Piped::Output ? pipe.WriteEnd() : -1;
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder, {"CI=1"}, options);
        ASSERT_TRUE(program);
        ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "the script waits"))
            << Tails(folder);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return InSystemCall(program->Pid(), c.call); }))
            << "the script does not wait\n"
            << Tails(folder);
        Signal(*program, c.first);
        ASSERT_TRUE(program->Running()) << Tails(folder);
        Signal(*program, c.second);
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string output = c.pipe == Piped::Output ? Drain(pipe.ReadEnd()) : Output(folder);
        const std::string log =
            testsupport::ExpectEndedCleanly(*program, folder, output, 128 + c.second);
        EXPECT_TRUE(Contains(log, "A second termination signal came")) << Tail(log);
        EXPECT_EQ(testsupport::ReadFile(folder / "kept.txt"), "kept=true\n");
    }
}

// Signals in the program's first moments, as soon as its log exists (well before its
// application does): one takes the orderly end like any other, and a second one, sent
// once the first has been taken, the end at once, through the log as at any other time.
TEST_F(ProgramSignalEndToEnd, SignalsAsSoonAsTheLogExistsEndTheProgramAsAtAnyOtherTime) {
    struct Case {
        const char* what;
        int first;
        int second;  // 0: none
    };
    const Case cases[] = {
        {"one signal", SIGTERM, 0},
        {"a second one at once", SIGTERM, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder =
            WriteGameFolder("program_signal_start", "WriteMessage('started')\n");
        fs::create_directories(folder / "write_directory");
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, (folder / "write_directory").c_str(), IN_CREATE), 0);
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
        ASSERT_TRUE(program);
        bool created = false;
        alignas(inotify_event) char events[4096];
        while (!created) {
            pollfd readable{watch, POLLIN, 0};
            ASSERT_EQ(poll(&readable, 1, static_cast<int>(testsupport::kPatienceSeconds * 1000)), 1)
                << "no log\n"
                << Tails(folder);
            const ssize_t n = read(watch, events, sizeof(events));
            for (ssize_t at = 0; at < n;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                created = created || (event->len > 0 && std::strcmp(event->name, "log.htm") == 0);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        if (c.second == 0) {
            ASSERT_EQ(kill(program->Pid(), c.first), 0);
        } else {
            Signal(*program, c.first);
            ASSERT_EQ(kill(program->Pid(), c.second), 0);
        }
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string log =
            ExpectEndedCleanly(*program, folder, c.second == 0 ? 0 : 128 + c.second);
        EXPECT_EQ(Contains(log, "Application shutdown!"), c.second == 0) << Tail(log);
        EXPECT_EQ(Contains(log, "A second termination signal came"), c.second != 0) << Tail(log);
    }
}

// A program started with a termination signal ignored, as nohup starts it (SIGHUP)
// or a shell without a terminal starts a background job (SIGINT): that signal stays
// ignored. The program runs on after it until another signal asks for the orderly
// end, and the programs its scripts start get it ignored too, as do those of any
// Unix program so started.
TEST_F(ProgramSignalEndToEnd, ASignalIgnoredAtStartStaysIgnored) {
    struct Case {
        const char* how;
        int ignored;
        int end;  // the signal that then ends the program
    };
    const Case cases[] = {
        {"as nohup starts it", SIGHUP, SIGTERM},
        {"as a background job of a shell without a terminal", SIGINT, SIGTERM},
        {"with SIGTERM ignored", SIGTERM, SIGINT},
    };
    // "the program went on" comes two frames after the frame that sees the file "go":
    // a signal that asked for the end lets no frame follow the one it came in.
    const char script[] = R"lua(
os.execute("grep '^SigIgn:' /proc/self/status > execute.txt")
local popen = io.popen("grep '^SigIgn:' /proc/self/status")
local out = io.open("popen.txt", "w")
out:write(popen:read("*a"))
out:close()
popen:close()
local frames, sawGo = 0, nil
local function frame()
  frames = frames + 1
  if frames == 10 then WriteMessage("frames run") end
  local go = not sawGo and io.open("go")
  if go then
    go:close()
    sawGo = frames
  end
  if sawGo and frames == sawGo + 2 then WriteMessage("the program went on") end
  FX(seq(sleep(0.001), lua(frame)))
end
FX(seq(sleep(0.001), lua(frame)))
)lua";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path folder = WriteGameFolder("program_signal_ignored", script);
        testsupport::StartOptions options;
        options.ignored = {c.ignored};
        std::unique_ptr<testsupport::ChildGuard> program = Start(folder, {"CI=1"}, options);
        ASSERT_TRUE(program);
        ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "frames run")) << Tails(folder);
        Signal(*program, c.ignored);
        std::ofstream(folder / "go").flush();
        ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "the program went on"))
            << strsignal(c.ignored) << " ended the program\n"
            << Tails(folder);
        Signal(*program, c.end);
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string log = ExpectEndedCleanly(*program, folder, 0);
        EXPECT_TRUE(Contains(log, "Application shutdown!")) << Tail(log);
        EXPECT_FALSE(Contains(log, "A second termination signal came")) << Tail(log);
        for (const char* file : {"popen.txt", "execute.txt"}) {
            SCOPED_TRACE(file);
            const std::string line = testsupport::ReadFile(folder / file);
            ASSERT_EQ(line.compare(0, 7, "SigIgn:"), 0) << line;
            // Signals 1 to 31; the C library keeps its own two above them ignored in
            // what it starts.
            EXPECT_EQ(std::stoull(line.substr(7), nullptr, 16) & 0x7fffffffu,
                      uint64_t{1} << (c.ignored - 1))
                << line;
        }
    }
}

// Ctrl+C in a headless run ends the virtual display with the program: the orderly end
// that the signal asks for finds the connection to the display lost. It sends the
// display nothing more (a request over the dead connection makes Xlib write a line
// of its own for each), and the loss is written once. Here the frame waits until
// the test has ended the program's X server and sent the signal, so that the end
// always meets a connection that is gone.
TEST_F(ProgramSignalEndToEnd, TheOrderlyEndOverALostDisplaySendsItNothing) {
    // The program's server, which the test ends while the program runs (the
    // fixture's own stays up).
    std::unique_ptr<testsupport::PrivateXServer> display(new testsupport::PrivateXServer);
    ASSERT_TRUE(display->Started()) << "Xvfb did not start";
    // The frame that waits makes garbage: a thread under ThreadSanitizer takes a
    // signal only at its next call into the C library.
    const fs::path folder = WriteGameFolder("program_signal_lost_display", R"lua(
local frames = 0
local function frame()
  frames = frames + 1
  if frames < 10 then
    FX(seq(sleep(0.001), lua(frame)))
    return
  end
  WriteMessage("the frame waits")
  while not io.open("release.txt") do local garbage = {} end
end
FX(seq(sleep(0.001), lua(frame)))
)lua");
    std::unique_ptr<testsupport::ChildGuard> program = Start(folder);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "the frame waits")) << Tails(folder);
    display.reset();  // ends the server and waits until it is gone
    Signal(*program, SIGINT);
    std::ofstream(folder / "release.txt") << "go\n";
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n" << Tails(folder);

    const std::string log = ExpectEndedCleanly(*program, folder, 0);
    EXPECT_TRUE(Contains(log, "Application shutdown!")) << Tail(log);
    const std::string output = Output(folder);
    EXPECT_EQ(Count(output, "Xlib:"), 0u) << Tail(output);
    EXPECT_EQ(Count(output, "X11: the connection to the display"), 1u) << Tail(output);
}

// A script waits in os.execute, in a frame or in a finalizer of the shutdown, when
// Ctrl+C comes: the child gets it as before when it comes from the terminal (the
// process group), and the program counts it as at any other time: the orderly end
// once the script goes on, or, after an earlier signal, the end at once with 130.
TEST_F(ProgramSignalEndToEnd, CtrlCCountsWhileAScriptWaitsInOsExecute) {
    struct Case {
        const char* what;
        bool inShutdown;          // a finalizer of the shutdown waits, after a SIGTERM
        int interrupts;           // SIGINTs sent once the child has started
        bool toTheGroup;          // to the process group rather than the program alone
        bool go;                  // the test ends the child after the signals
        int status;               // the program's
        const char* childStatus;  // os.execute's answer, written by the script
    };
    const Case cases[] = {
        {"Ctrl+C from the terminal while a frame waits", false, 1, true, false, 0, "2"},
        {"SIGINT to the program while a frame waits", false, 1, false, true, 0, "1280"},
        {"two SIGINTs to the program while a frame waits", false, 2, false, false, 130, ""},
        {"SIGTERM, then SIGINT while a finalizer of the shutdown waits", true, 1, false, false, 130,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer hands a signal to the program's handler only once the thread
        // that took it calls into the C library again, and waitpid is not a call it
        // takes as blocking: the ends at once would wait for the child.
        if (c.status != 0) {
            continue;
        }
#endif
        const std::string waits = c.inShutdown ? R"lua(
local t = SpawnLuaThread(function()
  local p = newproxy(true)
  getmetatable(p).__gc = WaitForTheChild
  while true do coroutine.yield() end
end)
t:Update(0)
t:Detach()
FX(seq(sleep(0.05), lua(function() WriteMessage("frames run") end)))
)lua"
                                               : "FX(seq(sleep(0.05), lua(WaitForTheChild)))\n";
        const fs::path folder =
            WriteGameFolder("program_signal_execute", kWaitingChildScript + waits);
        std::unique_ptr<testsupport::ChildGuard> program =
            Start(folder, {"CI=1"}, testsupport::StartOptions{-1, -1, true, {}});
        ASSERT_TRUE(program);
        if (c.inShutdown) {
            ASSERT_TRUE(testsupport::WaitForGameLog(*program, folder, "frames run"))
                << Tails(folder);
            Signal(*program, SIGTERM);
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return fs::exists(folder / "started") || !program->Running();
        })) << "the child did not start\n"
            << Tails(folder);
        ASSERT_TRUE(program->Running()) << Tails(folder);
        for (int i = 0; i < c.interrupts; ++i) {
            if (c.toTheGroup) {
                SignalGroup(*program, SIGINT);
            } else {
                Signal(*program, SIGINT);
            }
        }
        if (c.go) {
            ASSERT_TRUE(program->Running()) << "the program did not wait for the child\n"
                                            << Tails(folder);
            std::ofstream(folder / "go").flush();
        }
        ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n"
                                                           << Tails(folder);

        const std::string log = ExpectEndedCleanly(*program, folder, c.status);
        EXPECT_EQ(Contains(log, "A second termination signal came"), c.status != 0) << Tail(log);
        EXPECT_EQ(Contains(log, "Application shutdown!"), c.status == 0 || c.inShutdown)
            << Tail(log);
        EXPECT_EQ(testsupport::ReadFile(folder / "status.txt"), c.childStatus);
    }
}

// The engine's own descriptors (its log, the sound device's output file of OpenAL's
// wave writer) reach no program that a script starts, through io.popen or
// os.execute; a file that the script opened with io does, and so do the standard
// streams and what the program itself inherited from the test's runner. The
// program's output is given close-on-exec, so that it inherits no other descriptor
// of the test's.
TEST_F(ProgramSignalEndToEnd, ProgramsAScriptStartsGetNoDescriptorOfTheEngine) {
    const fs::path folder = WriteGameFolder("program_descriptors", R"lua(
local kept = io.open("kept.txt", "w")
local listing = "find /proc/$$/fd -mindepth 1 %s '%%f %%l\\n'; true"
local popen = io.popen(string.format(listing, "-printf"))
local listed = popen:read("*a")
popen:close()
os.execute(string.format(listing, "-fprintf execute.txt"))
kept:write(listed)
kept:close()
StopApplication()
)lua");
    std::ofstream(folder / "wave.conf")
        << "[general]\ndrivers = wave\n[wave]\nfile = " << (folder / "out.wav").string() << "\n";
    const int output = open((folder.string() + "_output.txt").c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(output, 0);
    const std::vector<int> inherited = InheritedDescriptors();
    std::unique_ptr<testsupport::ChildGuard> program = Start(
        folder, {"CI=1", "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (folder / "wave.conf").string()},
        testsupport::StartOptions{-1, output, false, {}});
    close(output);
    ASSERT_TRUE(program);
    ASSERT_TRUE(testsupport::WaitForGameEnd(*program)) << "the program goes on\n" << Tails(folder);
    ExpectEndedCleanly(*program, folder, 0);
    ASSERT_TRUE(fs::exists(folder / "out.wav")) << "the sound device is not the wave writer";

    for (const char* file : {"kept.txt", "execute.txt"}) {
        SCOPED_TRACE(std::string("the listing in ") + file);
        const std::string listing = testsupport::ReadFile(folder / file);
        std::istringstream lines(listing);
        std::vector<int> descriptors;
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            const size_t space = line.find(' ');
            ASSERT_NE(space, std::string::npos) << line;
            descriptors.push_back(std::stoi(line.substr(0, space)));
            if (line.substr(space + 1) == (folder / "kept.txt").string()) {
                kept = line.substr(0, space);
            }
        }
        ASSERT_FALSE(kept.empty()) << "the script's file is not there\n" << listing;
        std::vector<int> expected = inherited;
        expected.insert(expected.end(), {0, 1, 2, std::stoi(kept)});
        std::sort(expected.begin(), expected.end());
        std::sort(descriptors.begin(), descriptors.end());
        EXPECT_EQ(descriptors, expected) << listing;
    }
}
