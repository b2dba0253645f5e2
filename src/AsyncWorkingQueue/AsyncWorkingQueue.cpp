// Two Asio task services with their worker threads, the main thread's pending
// lists and the pause gate in front of every job.
//
// A job is run exactly once: the worker and a waiting caller both claim it before
// running it, so a caller that must not wait for a paused or stopped queue runs a
// job that has not started itself, and the worker later passes over it.
#include "AsyncWorkingQueue/AsyncWorkingQueue.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "Core/Log.h"
#include "Utils/Checks.h"

namespace {

// One added job, shared by the worker's task and the pending entry.
struct JobState {
    explicit JobState(AsyncWorkingQueue::Job j) : job(std::move(j)) {}

    // True for the one caller that may run the job.
    bool Claim() {
        bool expected = false;
        return claimed.compare_exchange_strong(expected, true);
    }

    // Runs the job; whatever it throws goes to the future, never to the thread's top.
    void Run() {
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
        job = nullptr;
    }

    AsyncWorkingQueue::Job job;
    std::atomic<bool> claimed{false};
    std::promise<void> done;
};

struct Entry {
    int id;
    std::shared_ptr<JobState> state;
    std::future<void> future;
    AsyncWorkingQueue::Completion completion;
};

bool IsReady(const std::future<void>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

struct AsyncWorkingQueue::Impl {
    struct Queue {
        boost::asio::io_context service;
        std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>
            work;
        std::vector<std::unique_ptr<boost::thread>> workers;
        std::list<Entry> pending;  // in the order the jobs were added, so by rising id
    };

    explicit Impl(HardwareThreadCount hw)
        : hardwareThreads(std::move(hw)), _current_thread_id(boost::this_thread::get_id()) {}

    Queue queues[QUEUE_COUNT];
    int jobCounter = 0;
    HardwareThreadCount hardwareThreads;
    boost::thread::id _current_thread_id;

    mutable boost::mutex pauseMutex;
    boost::condition_variable pauseChanged;
    bool paused = false;
    bool stopping = false;

    // Holds a worker while the queue is paused; false when the workers are ending.
    bool WaitWhilePaused() {
        boost::unique_lock<boost::mutex> lock(pauseMutex);
        while (paused && !stopping) {
            pauseChanged.wait(lock);
        }
        return !stopping;
    }

    bool IsOnMainThread() {
        Assert2(boost::this_thread::get_id() == _current_thread_id,
                "This must be called from main thread only");
        return boost::this_thread::get_id() == _current_thread_id;
    }

    // No worker will start a job of this queue now.
    bool IsHeldBack(int queue) {
        boost::unique_lock<boost::mutex> lock(pauseMutex);
        return paused || stopping || queues[queue].workers.empty();
    }

    // Waits until the entry's job has run. A job that no worker can start now (paused
    // or stopped queue, or none started) and that no worker has taken runs here.
    void WaitFor(Entry& entry, int queue) {
        while (!IsReady(entry.future)) {
            if (IsHeldBack(queue) && entry.state->Claim()) {
                entry.state->Run();
                return;
            }
            entry.future.wait_for(std::chrono::milliseconds(5));
        }
    }

    // Takes a finished entry out of its list, then runs its completion. Removing it
    // first keeps the list sound when the completion adds or completes jobs itself.
    void Finish(Queue& q, std::list<Entry>::iterator it, bool runCompletion) {
        Entry entry = std::move(*it);
        q.pending.erase(it);
        bool failed = false;
        std::string text;
        try {
            entry.future.get();
        } catch (...) {
            failed = true;
            text = boost::current_exception_diagnostic_information();
        }
        if (runCompletion && entry.completion) {
            entry.completion(failed, text.c_str());
        }
    }

    // The first entry of the queue with an id above `id`.
    static std::list<Entry>::iterator After(Queue& q, int id) {
        auto it = q.pending.begin();
        while (it != q.pending.end() && it->id <= id) {
            ++it;
        }
        return it;
    }

    // Finds a job in either queue; false when neither has it.
    bool Find(int jobId, int& queue, std::list<Entry>::iterator& found) {
        for (queue = 0; queue < QUEUE_COUNT; ++queue) {
            auto& list = queues[queue].pending;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->id == jobId) {
                    found = it;
                    return true;
                }
            }
        }
        return false;
    }

    void StopWorkers() {
        {
            boost::unique_lock<boost::mutex> lock(pauseMutex);
            stopping = true;
        }
        pauseChanged.notify_all();
        for (auto& q : queues) {
            for (auto& worker : q.workers) {
                worker->interrupt();
            }
            q.work.reset();
            q.service.stop();
            for (auto& worker : q.workers) {
                if (worker->joinable()) {
                    worker->join();
                }
            }
            q.workers.clear();
        }
    }
};

AsyncWorkingQueue::AsyncWorkingQueue()
    : AsyncWorkingQueue([] { return boost::thread::hardware_concurrency(); }) {}

AsyncWorkingQueue::AsyncWorkingQueue(HardwareThreadCount hardwareThreads)
    : _impl(std::make_unique<Impl>(std::move(hardwareThreads))) {}

AsyncWorkingQueue::~AsyncWorkingQueue() {
    // Pending entries go without their completions.
    _impl->StopWorkers();
}

AsyncWorkingQueue& AsyncWorkingQueue::Instance() {
    static AsyncWorkingQueue queue;
    return queue;
}

int AsyncWorkingQueue::DefaultWorkerCount(unsigned hardwareThreads) {
    return std::max(static_cast<int>(hardwareThreads) + 1, 2);
}

void AsyncWorkingQueue::SetMainThread(boost::thread::id id) {
    _impl->_current_thread_id = id;
}

boost::thread::id AsyncWorkingQueue::GetMainThread() const {
    return _impl->_current_thread_id;
}

void AsyncWorkingQueue::Start(int threadCount) {
    if (threadCount <= 0) {
        threadCount = DefaultWorkerCount(_impl->hardwareThreads ? _impl->hardwareThreads() : 0);
    }
    {
        boost::unique_lock<boost::mutex> lock(_impl->pauseMutex);
        _impl->stopping = false;
    }
    for (auto& q : _impl->queues) {
        if (!q.workers.empty()) {
            continue;
        }
        q.service.restart();
        q.work.emplace(q.service.get_executor());
        for (int i = 0; i < threadCount; ++i) {
            boost::asio::io_context* service = &q.service;
            q.workers.push_back(std::make_unique<boost::thread>([service] { service->run(); }));
        }
    }
}

void AsyncWorkingQueue::Stop() {
    _impl->StopWorkers();
}

int AsyncWorkingQueue::WorkerCount(int queue) const {
    Assert(queue < QUEUE_COUNT);
    if (queue < 0 || queue >= QUEUE_COUNT) {
        return 0;
    }
    return static_cast<int>(_impl->queues[queue].workers.size());
}

int AsyncWorkingQueue::AddJob(Job job, Completion completion, int queue) {
    Assert(queue < QUEUE_COUNT);
    if (queue < 0 || queue >= QUEUE_COUNT) {
        return 0;
    }
    auto& q = _impl->queues[queue];
    auto state = std::make_shared<JobState>(std::move(job));
    int id = ++_impl->jobCounter;
    q.pending.push_back(Entry{id, state, state->done.get_future(), std::move(completion)});

    Impl* impl = _impl.get();
    boost::asio::post(q.service, [impl, state] {
        try {
            if (!impl->WaitWhilePaused()) {
                return;
            }
        } catch (const boost::thread_interrupted&) {
            return;  // the workers are being stopped
        }
        if (state->Claim()) {
            state->Run();
        }
    });
    return id;
}

int AsyncWorkingQueue::ExecuteReady(int maxCount, int queue) {
    Assert(queue < QUEUE_COUNT);
    if (queue < 0 || queue >= QUEUE_COUNT) {
        return 0;
    }
    if (!_impl->IsOnMainThread()) {
        WriteError("AsyncWorkingQueue::ExecuteReady() called from background thread!");
        return 0;
    }
    auto& q = _impl->queues[queue];
    int count = 0;
    auto it = q.pending.begin();
    while (count < maxCount && it != q.pending.end()) {
        if (!IsReady(it->future)) {
            ++it;
            continue;
        }
        int id = it->id;
        _impl->Finish(q, it, true);
        ++count;
        it = Impl::After(q, id);
    }
    return count;
}

void AsyncWorkingQueue::ExecuteAllNow(int queue) {
    Assert(queue < QUEUE_COUNT);
    if (queue < 0 || queue >= QUEUE_COUNT) {
        return;
    }
    if (!_impl->IsOnMainThread()) {
        WriteError("AsyncWorkingQueue::ExecuteAllNow() called from background thread!");
        return;
    }
    if (IsPaused()) {
        return;  // a held-back job would never finish
    }
    auto& q = _impl->queues[queue];
    if (q.pending.empty()) {
        return;
    }
    // Jobs that completions add meanwhile are left for later calls.
    const int lastId = q.pending.back().id;
    while (!q.pending.empty() && q.pending.front().id <= lastId) {
        _impl->WaitFor(q.pending.front(), queue);
        _impl->Finish(q, q.pending.begin(), true);
    }
}

void AsyncWorkingQueue::CompleteJobNow(int jobId) {
    int queue = 0;
    std::list<Entry>::iterator it;
    if (_impl->Find(jobId, queue, it)) {
        _impl->WaitFor(*it, queue);
        _impl->Finish(_impl->queues[queue], it, true);
    }
}

void AsyncWorkingQueue::WaitAndDropJob(int jobId) {
    int queue = 0;
    std::list<Entry>::iterator it;
    if (_impl->Find(jobId, queue, it)) {
        _impl->WaitFor(*it, queue);
        _impl->Finish(_impl->queues[queue], it, false);
    }
}

int AsyncWorkingQueue::HasPending(int queue) const {
    Assert(queue < QUEUE_COUNT);
    if (queue < 0 || queue >= QUEUE_COUNT) {
        return 0;
    }
    return static_cast<int>(_impl->queues[queue].pending.size());
}

void AsyncWorkingQueue::SetPaused(bool paused) {
    {
        boost::unique_lock<boost::mutex> lock(_impl->pauseMutex);
        _impl->paused = paused;
    }
    _impl->pauseChanged.notify_all();
}

bool AsyncWorkingQueue::IsPaused() const {
    boost::unique_lock<boost::mutex> lock(_impl->pauseMutex);
    return _impl->paused;
}
