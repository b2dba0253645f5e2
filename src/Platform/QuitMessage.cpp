// The quit message as one lock-free flag, so that signal handlers may post it, and
// a pipe that each post writes a byte to, so that a thread blocked on descriptors
// wakes for it. A second termination signal posts a semaphore instead, which a
// thread of its own waits on to end the process: a signal handler may do neither
// the log's nor the C streams' work. That thread runs the end, on a thread of its
// own, and ends the process itself at the limit; a third signal ends it from the
// handler with _exit, which is async-signal-safe.
#include "Platform/QuitMessage.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "Platform/FreeStreams.h"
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

const int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The termination signals that have come since they were routed, and the second one.
std::atomic<int> terminationSignals{0};
std::atomic<int> secondTerminationSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "written by signal handlers");

// Posted by the second termination signal (sem_post is async-signal-safe); never
// destroyed, since the thread that waits on it lives as long as the process.
sem_t& EndAtOnceRequest() {
    static sem_t* const request = [] {
        sem_t* made = new sem_t;
        sem_init(made, 0, 0);
        return made;
    }();
    return *request;
}

void FlushAndExit(int status, std::chrono::steady_clock::time_point deadline) {
    FlushFreeStreams(StreamSet::Files, deadline);
    FlushFreeStreams(StreamSet::Others, deadline);
    std::_Exit(status);
}

// Held while the end runs, which never returns: SetEndAtOnce then waits until the
// process has ended. Constant-initialised and trivially destroyed, so usable at any
// point of the exit.
std::mutex endAtOnceMutex;
EndAtOnce endAtOnce = &FlushAndExit;

void RunEndAtOnce(int status, std::chrono::steady_clock::time_point deadline) {
    std::lock_guard<std::mutex> lock(endAtOnceMutex);
    endAtOnce(status, deadline);
}

void EndWhenAsked() {
    while (sem_wait(&EndAtOnceRequest()) != 0) {
    }
    const auto asked = std::chrono::steady_clock::now();
    const int status = 128 + secondTerminationSignal.load();
    try {
        std::thread(&RunEndAtOnce, status, asked + kEndAtOnceWork).detach();
    } catch (const std::system_error&) {
        // No thread for the end: the process ends at the limit without it.
    }
    std::this_thread::sleep_until(asked + kEndAtOnceLimit);
    std::_Exit(status);
}

extern "C" void OnTerminationSignal(int signal) {
    const int count = terminationSignals.fetch_add(1);
    if (count == 0) {
        quitPosted.store(true);
        WakeWaiters();
        return;
    }
    if (count == 1) {
        const int savedErrno = errno;
        secondTerminationSignal.store(signal);
        sem_post(&EndAtOnceRequest());
        errno = savedErrno;
        return;
    }
    // The end at once is running and has not ended the process yet.
    _exit(128 + signal);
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
    // A signal that the process was started with ignored stays ignored, as Unix
    // programs leave it (nohup starts a program so with SIGHUP, a shell that runs no
    // terminal its background jobs with SIGINT), in the process and, since exec keeps
    // it, in the programs it starts. The first call finds the dispositions the
    // process started with; a later one installs over none of those either.
    static const sigset_t ignoredAtStart = [] {
        sigset_t ignored;
        sigemptyset(&ignored);
        for (int signal : kTerminationSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
                sigaddset(&ignored, signal);
            }
        }
        return ignored;
    }();
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    // The mask keeps a second signal from interrupting the handler on the thread that
    // runs it, so that on one thread the first signal to come is the one counted
    // first. It blocks nothing on other threads, which may run the handler for
    // another signal at the same moment: the count is one atomic step, so each
    // signal gets a place of its own all the same.
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminationSignals) {
        if (sigismember(&ignoredAtStart, signal) == 0) {
            sigaction(signal, &action, nullptr);
        }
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
