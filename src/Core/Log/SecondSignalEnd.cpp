#include "SecondSignalEnd.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "Core/Log.h"
#include "Platform/FreeStreams.h"
#include "Platform/QuitMessage.h"

namespace Log {

namespace {

// A second termination signal: the end the first one asked for has not come (a
// script, a frame or the shutdown does not return). Called on a thread of its own,
// while any other thread may be blocked holding a lock that an orderly end takes
// (the log's, a C stream's): so it writes out, without waiting past the deadline,
// what needs no such lock, first what can never block.
[[noreturn]] void EndOnSecondSignal(int status, std::chrono::steady_clock::time_point deadline) {
    Platform::FlushFreeStreams(Platform::StreamSet::Files, deadline);
    Logger::Instance().EndAtOnce(
        ERROR,
        "A second termination signal came before the program had ended: it ends at once"
        " with status " +
            std::to_string(status),
        deadline);
    Platform::FlushFreeStreams(Platform::StreamSet::Others, deadline);
    std::_Exit(status);
}

}  // namespace

void EndAtOnceThroughTheEngineLog() {
    Platform::SetEndAtOnce(&EndOnSecondSignal);
    std::atexit([] {
        // The sinks end (the page is closed) while a second signal still takes the
        // log's end, which waits for them; so the page is closed whichever comes first.
        Logger::Instance().CloseSinks();
        // Waits for an end already running, which never returns: the log is not
        // destroyed under it.
        Platform::SetEndAtOnce(nullptr);
    });
}

}  // namespace Log
