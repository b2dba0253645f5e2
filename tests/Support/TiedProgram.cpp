#include "Support/TiedProgram.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace testsupport {

namespace {

// The program's file, found before the fork: between fork and exec the child may
// only make calls that take no lock (it may have been copied from a process whose
// other threads held one).
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(&text[0]);
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartTiedProgram(const TiedProgram& program) {
    if (program.arguments.empty()) {
        return -1;
    }
    const std::string file = FindProgram(program.arguments[0]);
    if (file.empty()) {
        return -1;
    }
    std::vector<std::string> arguments = program.arguments;
    std::vector<std::string> environment = program.environment;
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp =
        environment.empty() ? std::vector<char*>() : Pointers(environment);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // The signal is asked for after the fork: a parent that ended before that
    // sends none, and the child then has been adopted by another process already.
    if (prctl(PR_SET_PDEATHSIG, program.deathSignal) != 0 || getppid() != parent) {
        _exit(127);
    }
    for (int descriptor : program.keptDescriptors) {
        if (fcntl(descriptor, F_SETFD, 0) != 0) {
            _exit(127);
        }
    }
    execve(file.c_str(), argv.data(), envp.empty() ? environ : envp.data());
    _exit(127);
}

}  // namespace testsupport
