// Background job runner: two queues, each served by its own worker threads.
//
// A job runs on a worker; its completion runs later on the main thread, when the
// main thread asks for it (a few per frame, all at once, or one particular job).
// While paused, jobs that have not started wait. The pending lists belong to the
// main thread and carry no lock. Asio and the thread pool stay in the source file.
// Depends on the checks and the log.
#pragma once

#include <functional>
#include <memory>

#include <boost/thread/thread.hpp>

class AsyncWorkingQueue {
public:
    static constexpr int QUEUE_COUNT = 2;

    using Job = std::function<void()>;
    // Called on the main thread with (failed, description of the job's exception).
    using Completion = std::function<void(bool, const char*)>;
    // Reports the number of hardware threads (0 when unknown).
    using HardwareThreadCount = std::function<unsigned()>;

    // The constructing thread is taken as the main thread.
    AsyncWorkingQueue();
    explicit AsyncWorkingQueue(HardwareThreadCount hardwareThreads);
    ~AsyncWorkingQueue();
    AsyncWorkingQueue(const AsyncWorkingQueue&) = delete;
    AsyncWorkingQueue& operator=(const AsyncWorkingQueue&) = delete;

    // The engine's queue.
    static AsyncWorkingQueue& Instance();

    // Workers per queue when Start is given 0.
    static int DefaultWorkerCount(unsigned hardwareThreads);

    // The thread on which completions may run; the application sets it when it starts.
    void SetMainThread(boost::thread::id id);
    boost::thread::id GetMainThread() const;

    // Starts `threadCount` workers (0: DefaultWorkerCount) for each queue without any.
    void Start(int threadCount);
    // Ends the workers; jobs not yet started stay pending and are not run by workers.
    void Stop();
    int WorkerCount(int queue) const;

    // Queues a job; returns its id (ids start at 1), or 0 for an invalid queue.
    int AddJob(Job job, Completion completion, int queue);

    // Runs the completions of up to `maxCount` finished jobs of the queue, in the order
    // the jobs were added, passing over unfinished ones. Main thread only.
    int ExecuteReady(int maxCount, int queue);
    // Waits for every pending job of the queue and completes it. Main thread only.
    void ExecuteAllNow(int queue);
    // Waits for the job and runs its completion.
    void CompleteJobNow(int jobId);
    // Waits for the job and forgets it without running its completion.
    void WaitAndDropJob(int jobId);

    // Jobs added and not yet completed or dropped, finished ones included.
    int HasPending(int queue) const;

    void SetPaused(bool paused);
    bool IsPaused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
