// The quit message as one lock-free flag, so that signal handlers may post it.
#include "Platform/QuitMessage.h"

#include <signal.h>

#include <atomic>

namespace Platform {

namespace {

std::atomic<bool> quitPosted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "posted from signal handlers");

extern "C" void OnTerminationSignal(int) {
    quitPosted.store(true);
}

}  // namespace

void PostQuitMessage() {
    quitPosted.store(true);
}

bool TakeQuitMessage() {
    return quitPosted.exchange(false);
}

void RouteTerminationSignalsToQuitMessage() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace Platform
