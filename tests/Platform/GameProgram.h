// The real program (the fizzor executable) run by the platform tests from a game
// folder: starting it there with its output in a file of its own, a guard that
// ends it on every way out of a test and tells how it ended, finding its window,
// and reading the files it writes, its log among them.
//
// Depends on: Xlib, GoogleTest (the checks of how it ended), Support/Wait.h,
// FIZZOR_PROGRAM (the program's path, defined for the platform tests).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Support/Wait.h"

namespace testsupport {

// Ends the program on every way out of the test, failed assertions included, so
// that no orphan keeps the test's output open.
// A program started in a process group of its own (StartOptions::ownGroup) is ended
// with its whole group, so that no program it started outlives the test either.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid, bool ownGroup = false) : _pid(pid), _ownGroup(ownGroup) {}
    ~ChildGuard();
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // True while the program runs; once it has ended, WaitStatus() tells how.
    bool Running();
    // The program's wait status, once Running() has answered false.
    int WaitStatus() const { return _status; }
    pid_t Pid() const { return _pid; }

private:
    pid_t _pid;
    bool _ownGroup;
    bool _ended = false;
    int _status = 0;
};

// The end of a start script that writes "frames run" to the log once ten frames have
// run, one fx step a frame, so that a test sees the frame loop running.
extern const char kFramesRunScript[];

// What a test may change of the program's start: descriptors of the test's own for
// its standard input and for its standard output and error (-1: the test's standard
// input, and the output file), a process group of its own, whose leader it is,
// as a shell starts a job: a signal to the group (a terminal's Ctrl+C) reaches the
// program and every program it started; and signals it starts with ignored, as
// `nohup` (SIGHUP) or `env --ignore-signal` start a program. Make the descriptors
// close-on-exec (pipe2 with O_CLOEXEC): the program then gets them as its standard
// streams only.
struct StartOptions {
    int input = -1;
    int output = -1;
    bool ownGroup = false;
    std::vector<int> ignored;
};

// Starts the program in the game folder, its standard output and error going to
// the file `output` (a path from the test's working folder), with the test's
// environment and the "NAME=value" entries of `environment` (which win over the
// test's; an entry "NAME" alone leaves that variable out). The program starts with
// every signal at its default but those the options ignore, and none blocked, as a
// shell started from a terminal starts it, whatever the test's runner left to the
// test. Answers the program's
// process id, or -1 when no process was made.
pid_t StartGameProgram(const std::filesystem::path& folder, const std::string& output,
                       const std::vector<std::string>& environment = {},
                       const StartOptions& options = {});

// The program's window on the display, waited for with a generous deadline; 0 when
// it did not appear.
::Window WaitForGameWindow(Display* d);

// The whole text of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The program's log as it stands, from its game folder.
std::string ReadGameLog(const std::filesystem::path& folder);

// The log's entries as plain text: the markup of the HTML log left as it is, its
// escapes turned back into the characters they stand for.
std::string ReadGameLogText(const std::filesystem::path& folder);

// Waits, with a generous deadline, until the log's text has `part` after the
// position `from` or the program has ended; answers whether the log's text has it.
bool WaitForGameLog(ChildGuard& program, const std::filesystem::path& folder,
                    const std::string& part, size_t from = 0);

// Waits, with a generous deadline (or `patience` seconds), until the program has
// ended; answers whether it has.
bool WaitForGameEnd(ChildGuard& program, double patience = kPatienceSeconds);

// Lines of a text from `at` on, at most `count` of them, each cut to 160 characters,
// for failure messages: the program's output and log hold long lists of the driver's
// extensions, and sanitizers' frames name long template types.
std::string Lines(const std::string& text, size_t at, int count);
// The last 30 lines of a text, cut as Lines cuts them.
std::string Tail(const std::string& text);

// A sanitizer's report in the program's output, its first 40 lines; empty when
// there is none.
std::string SanitizerReport(const std::string& output);

// The HTML log is finished: its last entry was written and the page closed.
bool LogFinished(const std::string& log);

// Checks, as the test's expectations, that the program has ended with the exit
// status `status`, no sanitizer report in its output (the text `output`) and its log
// written to the end; answers the log's text.
std::string ExpectEndedCleanly(const ChildGuard& program, const std::filesystem::path& folder,
                               const std::string& output, int status);

}  // namespace testsupport
