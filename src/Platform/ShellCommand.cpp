#include "Platform/ShellCommand.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace Platform {

namespace {

// SIGINT and SIGQUIT as system() gives them to its shell: at their defaults, unless
// the process ignores them (a program started in the background), when exec keeps
// them ignored.
sigset_t DefaultsForTheShell() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&defaults, signal);
        }
    }
    return defaults;
}

int RunShell(const char* command) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return 127 << 8;
    }
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    const sigset_t defaults = DefaultsForTheShell();
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                               const_cast<char*>("--"), const_cast<char*>(command), nullptr};
    pid_t shell = 0;
    const int spawned = posix_spawn(&shell, "/bin/sh", nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        // As if the shell had ended with _exit(127), which POSIX asks of system().
        return 127 << 8;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(shell, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == shell ? status : -1;
}

}  // namespace

int RunShellCommand(const char* command) {
    if (command == nullptr) {
        return RunShell("exit 0") == 0 ? 1 : 0;
    }
    return RunShell(command);
}

}  // namespace Platform
