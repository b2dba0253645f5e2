/*
 * One io_context runs all posted tasks on a single thread, in order. The work guard keeps run()
 * from returning while the queue is empty, and the destructor drops the guard so the thread can
 * drain the queue and end.
 */
#include "LogWriter.h"

#include <future>
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "Utils/Checks.h"

namespace Log {

struct LogWriter::Impl {
    boost::asio::io_context service;
    // Held in an optional so the destructor can release it on its own.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{
        service.get_executor()};
    std::thread thread;
};

LogWriter::LogWriter() : _impl(std::make_unique<Impl>()) {
    boost::asio::io_context* service = &_impl->service;
    // Takes a pointer to the service inside Impl, which outlives the thread because the destructor
    // joins it.
    _impl->thread = std::thread([service] {
        Checks::SilentScope silent;
        service->run();
    });
}

LogWriter::~LogWriter() {
    // Lets the thread finish what is queued, then end.
    _impl->work.reset();
    if (_impl->thread.joinable()) {
        _impl->thread.join();
    }
}

LogWriter& LogWriter::Instance() {
    static LogWriter writer;
    return writer;
}

void LogWriter::Post(std::function<void()> task) {
    // Exceptions are swallowed so that one failing task cannot end run() and stop every later
    // write.
    boost::asio::post(_impl->service, [task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A failed write is dropped; the writer goes on with the next line.
        }
    });
}

bool LogWriter::WaitForQueued(std::chrono::steady_clock::time_point deadline) {
    // A marker posted from the writer thread could not run until the current task returned, so
    // waiting for it here would never end.
    if (std::this_thread::get_id() == _impl->thread.get_id()) {
        return true;  // everything before us has run already
    }
    // Shared because the marker may run after a caller that timed out has already returned.
    auto marker = std::make_shared<std::promise<void>>();
    std::future<void> reached = marker->get_future();
    boost::asio::post(_impl->service, [marker] { marker->set_value(); });
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        reached.wait();
        return true;
    }
    return reached.wait_until(deadline) == std::future_status::ready;
}

}  // namespace Log
