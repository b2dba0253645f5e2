/*
 * Helpers behind the platform tests start the program with fork and execve, building its
 * environment, arguments and folder path before the fork, and hand the process id to a ChildGuard
 * that reaps or kills it. Waits for the window, the log or the program's end all poll through
 * WaitUntil with kPatienceSeconds. The log is read as HTML and its escapes are turned back into
 * characters before a test searches it. Lines, Tail and SanitizerReport trim the program's output
 * and log into short failure messages.
 */
#include "GameProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Support/Wait.h"
#include "XWindowDriver.h"

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The name of an environment entry, "NAME" of "NAME=value".
std::string EntryName(const std::string& entry) {
    // With no '=', find gives npos and substr keeps the whole string, so "NAME" alone is its own
    // name.
    return entry.substr(0, entry.find('='));
}

// This process's environment with the entries given, an entry replacing the one of
// the same name, and a name alone taking it out.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> result;
    // An inherited entry is dropped when any given entry has its name. Only given entries holding
    // '=' are added back, after the inherited ones, so a bare name just removes; two given entries
    // of one name are both appended, in order.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& given : entries) {
            replaced = replaced || EntryName(given) == EntryName(entry);
        }
        if (!replaced) {
            result.push_back(entry);
        }
    }
    for (const std::string& given : entries) {
        if (given.find('=') != std::string::npos) {
            result.push_back(given);
        }
    }
    return result;
}

}  // namespace

// The group kill comes first; a child not yet reaped is then killed and waited for, so no zombie
// is left and _status holds how it ended. The _pid > 0 checks keep a failed fork's -1 away from
// kill, where -1 addresses every process the test may signal.
ChildGuard::~ChildGuard() {
    if (_pid > 0 && _ownGroup) {
        killpg(_pid, SIGKILL);
    }
    if (_pid > 0 && !_ended) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &_status, 0);
    }
}

bool ChildGuard::Running() {
    // WNOHANG polls without blocking; once reaped, the pid cannot be waited for again, so _ended
    // stays set and _status keeps the answer.
    if (!_ended && waitpid(_pid, &_status, WNOHANG) == _pid) {
        _ended = true;
    }
    return !_ended;
}

// countFrame queues itself again through FX after a short sleep, so it runs again and again; only
// the tenth run writes "frames run", and the count goes on past it without writing more.
const char kFramesRunScript[] = R"lua(
local frames = 0
local function countFrame()
  frames = frames + 1
  if frames == 10 then WriteMessage("frames run") end
  FX(seq(sleep(0.001), lua(countFrame)))
end
FX(seq(sleep(0.001), lua(countFrame)))
)lua";

pid_t StartGameProgram(const fs::path& folder, const std::string& output,
                       const std::vector<std::string>& environment, const StartOptions& options) {
    // Everything the child needs is made before the fork: between fork and exec it
    // only makes calls that take no lock.
    std::vector<std::string> entries = EnvironmentWith(environment);
    // Pointers into the strings of entries, which live until execve replaces the child; execve
    // needs the closing nullptr.
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(FIZZOR_PROGRAM), nullptr};
    const std::string where = folder.string();

    const pid_t child = fork();
    // The parent gets the child's id, or -1 when fork failed, and returns it.
    if (child != 0) {
        // Both sides set the group, as a shell does, so that it is there whichever
        // runs first.
        if (child > 0 && options.ownGroup) {
            setpgid(child, child);
        }
        return child;
    }
    // Signals as a shell gives them (sigaction and sigprocmask take no lock).
    for (int signal = 1; signal < 32; ++signal) {
        // sigaction refuses SIGKILL and SIGSTOP; the result is not checked, so those two are just
        // left as they are.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigaction(signal, &standard, nullptr);
    }
    for (int signal : options.ignored) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(signal, &ignore, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.ownGroup) {
        setpgid(0, 0);
    }
    if (options.input >= 0) {
        dup2(options.input, 0);
    }
    // The program's own output goes to a file, away from the test's.
    const int out = options.output >= 0 ? options.output
                                        : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (chdir(where.c_str()) == 0) {
        execve(FIZZOR_PROGRAM, argv, envp.data());
    }
    // Reached when chdir fails or execve returns; _exit skips the atexit handlers and the stdio
    // buffers copied from the test.
    _exit(127);
}

::Window WaitForGameWindow(Display* d) {
    ::Window w = 0;
    WaitUntil(
        [&] {
            w = FindWindowTitled(d, DefaultRootWindow(d), "Fizzor Game");
            return w != 0;
        },
        kPatienceSeconds, std::chrono::milliseconds(100));
    return w;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadGameLog(const fs::path& folder) {
    return ReadFile(folder / "write_directory" / "log.htm");
}

std::string ReadGameLogText(const fs::path& folder) {
    const std::string html = ReadGameLog(folder);
    std::string text;
    text.reserve(html.size());
    static const struct {
        const char* escape;
        char c;
    } kEscapes[] = {{"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    // Each position is tried against every escape, and a match is consumed whole: "&amp;lt;"
    // becomes "&lt;", not "<".
    for (size_t i = 0; i < html.size();) {
        bool replaced = false;
        for (const auto& e : kEscapes) {
            const size_t n = std::char_traits<char>::length(e.escape);
            if (html.compare(i, n, e.escape) == 0) {
                text += e.c;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            text += html[i++];
        }
    }
    return text;
}

bool WaitForGameLog(ChildGuard& program, const fs::path& folder, const std::string& part,
                    size_t from) {
    const auto has = [&] { return ReadGameLogText(folder).find(part, from) != std::string::npos; };
    WaitUntil([&] { return has() || !program.Running(); }, kPatienceSeconds,
              std::chrono::milliseconds(50));
    // Asked again after the wait, so the answer is about the log even when the wait ended because
    // the program did.
    return has();
}

std::string Lines(const std::string& text, size_t at, int count) {
    std::string lines;
    for (int line = 0; line < count && at < text.size(); ++line) {
        // With no newline left, min turns npos into the text's end; at then passes size() and the
        // loop stops.
        const size_t end = std::min(text.find('\n', at), text.size());
        lines += text.substr(at, std::min<size_t>(end - at, 160)) + "\n";
        at = end + 1;
    }
    return lines;
}

std::string Tail(const std::string& text) {
    size_t from = text.size();
    // Steps back over up to 31 newlines; for "…\n" the first step finds the final newline, leaving
    // 30 whole lines after from. Fewer lines run from to npos, and the tail starts at 0.
    for (int line = 0; line <= 30 && from != std::string::npos && from > 0; ++line) {
        from = text.rfind('\n', from - 1);
    }
    return Lines(text, from == std::string::npos ? 0 : from + 1, 30);
}

std::string SanitizerReport(const std::string& output) {
    for (const char* start : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                              "runtime error:", "WARNING: ThreadSanitizer"}) {
        const size_t found = output.find(start);
        if (found != std::string::npos) {
            // With no newline before the match, rfind gives npos and npos + 1 wraps to 0, the
            // text's start.
            return Lines(output, output.rfind('\n', found) + 1, 40);
        }
    }
    return std::string();
}

bool LogFinished(const std::string& log) {
    const std::string end = "</body></html>";
    // The size check comes first, since compare would throw for a start past the log's end.
    return log.size() >= end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0;
}

bool WaitForGameEnd(ChildGuard& program, double patience) {
    return WaitUntil([&] { return !program.Running(); }, patience, std::chrono::milliseconds(20));
}

std::string ExpectEndedCleanly(const ChildGuard& program, const fs::path& folder,
                               const std::string& output, int status) {
    // The status is the one Running or the destructor recorded when the program was reaped.
    const int waitStatus = program.WaitStatus();
    EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == status)
        << "wait status " << waitStatus << "\n"
        << Tail(output);
    EXPECT_EQ(SanitizerReport(output), "");
    const std::string log = ReadGameLogText(folder);
    EXPECT_TRUE(LogFinished(log)) << Tail(log);
    return log;
}

}  // namespace testsupport
