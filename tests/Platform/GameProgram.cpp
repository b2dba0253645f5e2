#include "GameProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// This process's environment with the entries given, an entry replacing the one
// of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t equals = entry.find('=');
        const std::string name =
            entry.substr(0, equals == std::string::npos ? entry.size() : equals + 1);
        bool replaced = false;
        for (const std::string& given : entries) {
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            result.push_back(entry);
        }
    }
    result.insert(result.end(), entries.begin(), entries.end());
    return result;
}

}  // namespace

ChildGuard::~ChildGuard() {
    if (_pid > 0 && !_ended) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &_status, 0);
    }
}

bool ChildGuard::Running() {
    if (!_ended && waitpid(_pid, &_status, WNOHANG) == _pid) {
        _ended = true;
    }
    return !_ended;
}

pid_t StartGameProgram(const fs::path& folder, const std::string& output,
                       const std::vector<std::string>& environment) {
    // Everything the child needs is made before the fork: between fork and exec it
    // only makes calls that take no lock.
    std::vector<std::string> entries = EnvironmentWith(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(FIZZOR_PROGRAM), nullptr};
    const std::string where = folder.string();

    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // The program's own output goes to a file, away from the test's.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    if (chdir(where.c_str()) == 0) {
        execve(FIZZOR_PROGRAM, argv, envp.data());
    }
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
    return has();
}

}  // namespace testsupport
