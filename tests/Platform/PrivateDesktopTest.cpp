// The test kit's private X server and twm end with the process that made them,
// however it ends, and leave nothing on disk: a process holding both
// (programs/DesktopHolder.cpp) is killed with SIGKILL, so no destructor runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "Support/TiedProgram.h"
#include "Support/Wait.h"

namespace {

// What /proc/<pid>/stat says of a process.
struct ProcessState {
    std::string name;
    char state = '?';
    pid_t parent = 0;
    unsigned long long started = 0;
};

bool ReadProcessState(pid_t pid, ProcessState& process) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) {
        return false;
    }
    // "pid (name) state parent ..." where the name may hold blanks and brackets.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    process.name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 1));
    fields >> process.state >> process.parent;
    // The start time is the 22nd field of the line, the 20th after the name.
    std::string skipped;
    for (int field = 5; field < 22; ++field) {
        fields >> skipped;
    }
    fields >> process.started;
    return !fields.fail();
}

// A process found once, alive until its pid is gone, has ended (a zombie waits only
// for whoever adopted it) or names a later process.
struct Found {
    pid_t pid = -1;
    unsigned long long started = 0;

    bool Alive() const {
        ProcessState now;
        return pid > 0 && ReadProcessState(pid, now) && now.started == started &&
               now.state != 'Z' && now.state != 'X';
    }
};

Found ChildNamed(pid_t parent, const std::string& name) {
    Found found;
    for (boost::filesystem::directory_iterator entry("/proc"), end; entry != end; ++entry) {
        const std::string pid = entry->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        ProcessState process;
        if (ReadProcessState(std::stoi(pid), process) && process.parent == parent &&
            process.name == name) {
            found.pid = std::stoi(pid);
            found.started = process.started;
        }
    }
    return found;
}

std::vector<std::string> CommandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0')) {
        arguments.push_back(argument);
    }
    return arguments;
}

// The configuration file twm was started with, named as this process reaches it.
std::string ManagerConfiguration(pid_t manager) {
    const std::vector<std::string> arguments = CommandLine(manager);
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-f") {
            const std::string self = "/proc/self/";
            const std::string& file = arguments[i + 1];
            return file.compare(0, self.size(), self) == 0
                       ? "/proc/" + std::to_string(manager) + "/" + file.substr(self.size())
                       : file;
        }
    }
    return "";
}

bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

TEST(PrivateDesktop, EndsWithAKilledProcessAndLeavesNoFiles) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    testsupport::TiedProgram program;
    program.arguments = {DESKTOP_HOLDER_PROGRAM, std::to_string(fds[1])};
    program.keptDescriptors = {fds[1]};
    const pid_t holder = testsupport::StartTiedProgram(program);
    close(fds[1]);
    ASSERT_GT(holder, 0);
    // The holder writes the display once the server runs and twm has framed a
    // window; if it fails first, its end closes the pipe.
    std::string display;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        display += c;
    }
    close(fds[0]);
    if (display.empty()) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        FAIL() << "the holder did not start its server and twm";
    }

    const Found server = ChildNamed(holder, "Xvfb");
    const Found manager = ChildNamed(holder, "twm");
    ASSERT_TRUE(server.Alive());
    ASSERT_TRUE(manager.Alive());
    // What the server and twm keep on disk while they run: the configuration twm
    // was given and the server's socket.
    const std::string configuration = ManagerConfiguration(manager.pid);
    const std::vector<std::string> files = {configuration, "/tmp/.X11-unix/X" + display.substr(1)};
    std::ifstream given(configuration);
    const std::string text((std::istreambuf_iterator<char>(given)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RandomPlacement"), std::string::npos) << configuration;
    for (const std::string& file : files) {
        EXPECT_TRUE(Exists(file)) << file;
    }

    ASSERT_EQ(kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    testsupport::WaitUntil(
        [&] {
            bool left = server.Alive() || manager.Alive();
            for (const std::string& file : files) {
                left = left || Exists(file);
            }
            return !left;
        },
        testsupport::kPatienceSeconds, std::chrono::milliseconds(10));
    EXPECT_FALSE(server.Alive()) << "Xvfb " << server.pid << " outlived the holder";
    EXPECT_FALSE(manager.Alive()) << "twm " << manager.pid << " outlived the holder";
    for (const std::string& file : files) {
        EXPECT_FALSE(Exists(file)) << file << " outlived the holder";
    }

    // Processes a failure leaves, this test ends; the server asked to tidy up, as its
    // destructor asks it.
    if (server.Alive()) {
        kill(server.pid, SIGTERM);
    }
    if (manager.Alive()) {
        kill(manager.pid, SIGKILL);
    }
}

}  // namespace
