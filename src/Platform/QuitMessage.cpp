// The quit message as one lock-free flag, so that signal handlers may post it, and
// a pipe that each post writes a byte to, so that a thread blocked on descriptors
// wakes for it. A second termination signal posts a semaphore instead, which a
// thread of its own waits on to end the process: a signal handler may do neither
// the log's nor the C streams' work.
#include "Platform/QuitMessage.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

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

// The termination signals that have come since they were routed, and the last one.
std::atomic<int> terminationSignals{0};
std::atomic<int> lastTerminationSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "written by signal handlers");

// Posted by the second and every later termination signal (sem_post is
// async-signal-safe); never destroyed, since the thread that waits on it lives as
// long as the process.
sem_t& EndAtOnceRequest() {
    static sem_t* const request = [] {
        sem_t* made = new sem_t;
        sem_init(made, 0, 0);
        return made;
    }();
    return *request;
}

void FlushAndExit(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

// Held while the end runs, which never returns: SetEndAtOnce then waits for ever.
// Constant-initialised and trivially destroyed, so usable at any point of the exit.
std::mutex endAtOnceMutex;
EndAtOnce endAtOnce = &FlushAndExit;

void EndWhenAsked() {
    while (sem_wait(&EndAtOnceRequest()) != 0) {
    }
    std::lock_guard<std::mutex> lock(endAtOnceMutex);
    endAtOnce(128 + lastTerminationSignal.load());
}

extern "C" void OnTerminationSignal(int signal) {
    if (terminationSignals.fetch_add(1) == 0) {
        quitPosted.store(true);
        WakeWaiters();
        return;
    }
    const int savedErrno = errno;
    lastTerminationSignal.store(signal);
    sem_post(&EndAtOnceRequest());
    errno = savedErrno;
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
    EndAtOnceRequest();
    static std::once_flag started;
    std::call_once(started, [] { std::thread(&EndWhenAsked).detach(); });
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    // One handler at a time, so that the first signal to come is the one counted first.
    sigemptyset(&action.sa_mask);
    for (int signal : signals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (int signal : signals) {
        sigaction(signal, &action, nullptr);
    }
}

bool TerminationSignalled() {
    return terminationSignals.load() > 0;
}

void SetEndAtOnce(EndAtOnce end) {
    std::lock_guard<std::mutex> lock(endAtOnceMutex);
    endAtOnce = end != nullptr ? end : &FlushAndExit;
}

}  // namespace Platform
