// Work handed to the main thread: any thread posts callables, the main thread runs
// them at the start of each frame. Asio stays in the source file.
// Depends on the log.
#pragma once

#include <functional>
#include <memory>

namespace Core {

class MainThreadQueue {
public:
    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Appends a callable; safe from any thread. A failure to post is logged.
    void Post(std::function<void()> task);
    // Runs the posted callables in posting order, including those they post, until
    // none is left. A callable that throws is logged and the rest wait for the next
    // run. Main thread only.
    void Run();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Core
