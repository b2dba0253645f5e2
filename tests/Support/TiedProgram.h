// A test helper: starts a program in a child process that ends when the process
// that started it ends, however that ends (a crash, SIGKILL, the test runner's
// deadline), so that servers the tests start never outlive them.
// The kernel sends the child a signal when the thread that started it ends
// (prctl PR_SET_PDEATHSIG): start it from a thread that lives as long as the
// program should (the test's main thread), never from a short-lived worker.
// Depends on nothing but POSIX and Linux (no test framework: the soak run builds
// this too).
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace testsupport {

struct TiedProgram {
    // The program, looked up on PATH when it names no folder, and its arguments.
    std::vector<std::string> arguments;
    // "NAME=value" entries; empty: this process's environment.
    std::vector<std::string> environment;
    // Descriptors of this process that stay open in the program (under the same
    // numbers). The caller opens them close-on-exec, so that no other program
    // started meanwhile inherits them; the child clears the flag for this program
    // alone.
    std::vector<int> keptDescriptors;
    // The signal the program gets when the starting thread ends: SIGTERM for one
    // that tidies up on it.
    int deathSignal = SIGKILL;
};

// The child's process id, or -1 when the program could not be found or the
// process not made. The caller waits for the child (waitpid).
pid_t StartTiedProgram(const TiedProgram& program);

}  // namespace testsupport
