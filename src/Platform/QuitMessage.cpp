// The quit message as one lock-free flag, so that signal handlers may post it, and
// a pipe that each post writes a byte to, so that a thread blocked on descriptors
// wakes for it.
#include "Platform/QuitMessage.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "QuitMessageWakeup.h"

namespace Platform {

namespace {

std::atomic<bool> quitPosted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "posted from signal handlers");

// The pipe's write end, read by the posts; -1 until the pipe exists.
std::atomic<int> wakeupWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read by signal handlers");

// Made once, before any waiter reads it or a signal handler may write to it; it
// lives as long as the process.
int WakeupReadEnd() {
    static const int readEnd = [] {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
            return -1;
        }
        wakeupWriteEnd.store(ends[1]);
        return ends[0];
    }();
    return readEnd;
}

// Async-signal-safe. A full pipe is readable already, so a failed write loses no
// wake-up.
void WakeWaiters() {
    const int writeEnd = wakeupWriteEnd.load();
    if (writeEnd < 0) {
        return;
    }
    const int savedErrno = errno;
    const char byte = 1;
    const ssize_t written = write(writeEnd, &byte, 1);
    (void)written;
    errno = savedErrno;
}

extern "C" void OnTerminationSignal(int) {
    quitPosted.store(true);
    WakeWaiters();
}

}  // namespace

void PostQuitMessage() {
    quitPosted.store(true);
    WakeWaiters();
}

bool TakeQuitMessage() {
    return quitPosted.exchange(false);
}

bool IsQuitMessagePosted() {
    return quitPosted.load();
}

int QuitMessageWakeupFd() {
    return WakeupReadEnd();
}

void DrainQuitMessageWakeup() {
    const int readEnd = WakeupReadEnd();
    char bytes[64];
    while (readEnd >= 0 && read(readEnd, bytes, sizeof(bytes)) > 0) {
    }
}

void RouteTerminationSignalsToQuitMessage() {
    WakeupReadEnd();
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace Platform
