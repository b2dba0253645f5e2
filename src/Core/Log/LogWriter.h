// The single log-writer thread: runs queued tasks first in, first out.
//
// The file sinks queue their lines here so that logging never waits for the disk.
// Failed checks on this thread are silent (a failing log file must not report into
// itself). Internal to the log; Asio stays in the source file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Log {

class LogWriter {
public:
    // Built on first use; the log builds it in its own construction, so the writer
    // outlives the log at exit.
    static LogWriter& Instance();

    void Post(std::function<void()> task);
    // Returns once every task posted before the call has run, or once the deadline
    // has passed (false then; the tasks still run later). Returns at once on the
    // writer's own thread.
    bool WaitForQueued(std::chrono::steady_clock::time_point deadline =
                           std::chrono::steady_clock::time_point::max());

    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

private:
    LogWriter();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Log
