/*
 * Exercises AsyncWorkingQueue, which has two queues (index 0 and 1). Jobs run on worker threads,
 * and their completions run only on the main thread, through ExecuteReady, ExecuteAllNow or
 * CompleteJobNow. A paused or worker-less queue leaves its jobs to a waiting caller, which runs
 * them itself. Calls from other threads and out-of-range queue indices are reported through
 * testsupport::ReportRecorder and touch no queue.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Support/ReportRecorder.h"
#include "Support/Wait.h"

namespace {

using namespace std::chrono_literals;

// Calls step until it gives true, or gives false after a generous deadline.
template <typename F>
bool Eventually(F step) {
    // The deadline is whatever testsupport::WaitUntil uses.
    return testsupport::WaitUntil(step);
}

// A gate a job waits at until the test opens it.
struct Gate {
    std::promise<void> open;
    // A shared_future lets Wait be const and be called from several threads at once. Open may be
    // called once only, since a second set_value throws std::future_error.
    std::shared_future<void> opened{open.get_future().share()};
    void Open() { open.set_value(); }
    void Wait() const { opened.wait(); }
};

struct Completed {
    std::vector<std::string> order;
    // The completion captures this, so the Completed object must outlive every queue holding its
    // completions. A failure adds its text after " failed: ".
    AsyncWorkingQueue::Completion Record(const std::string& name) {
        return [this, name](bool failed, const char* text) {
            order.push_back(name + (failed ? std::string(" failed: ") + text : ""));
        };
    }
};

TEST(AsyncWorkingQueue, WorkerCountFollowsHardwareThreads) {
    // The three cases fit max(2, hardware + 1): 0 and 1 give 2, and 8 gives 9.
    EXPECT_EQ(AsyncWorkingQueue::DefaultWorkerCount(0), 2);
    EXPECT_EQ(AsyncWorkingQueue::DefaultWorkerCount(1), 2);
    EXPECT_EQ(AsyncWorkingQueue::DefaultWorkerCount(8), 9);

    for (unsigned hardware : {1u, 8u}) {
        // The constructor takes the hardware thread count from this callable, so the expectations
        // do not depend on the machine.
        AsyncWorkingQueue queue([hardware] { return hardware; });
        EXPECT_EQ(queue.WorkerCount(0), 0);
        queue.Start(0);
        // Start(0) picks the default count, and both queues report it.
        EXPECT_EQ(queue.WorkerCount(0), AsyncWorkingQueue::DefaultWorkerCount(hardware));
        EXPECT_EQ(queue.WorkerCount(1), AsyncWorkingQueue::DefaultWorkerCount(hardware));
        queue.Start(3);  // queues that have workers keep them
        EXPECT_EQ(queue.WorkerCount(1), AsyncWorkingQueue::DefaultWorkerCount(hardware));
        queue.Stop();
        EXPECT_EQ(queue.WorkerCount(0), 0);
    }
}

TEST(AsyncWorkingQueue, JobRunsOnWorkerAndCompletesOnCaller) {
    AsyncWorkingQueue queue;
    queue.Start(2);
    std::thread::id jobThread, completionThread;
    bool failed = true;
    // The first id is 1. The second call shows that a completion may be null.
    int first = queue.AddJob([&] { jobThread = std::this_thread::get_id(); },
                             [&](bool f, const char* text) {
                                 failed = f;
                                 EXPECT_STREQ(text, "");
                                 completionThread = std::this_thread::get_id();
                             },
                             0);
    int second = queue.AddJob([] {}, nullptr, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);  // ids are unique across both queues
    EXPECT_EQ(queue.HasPending(0), 1);

    // CompleteJobNow waits for the job and then runs its completion on the calling thread, as the
    // thread ids checked below show.
    queue.CompleteJobNow(first);
    EXPECT_FALSE(failed);
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_EQ(queue.HasPending(0), 0);
    EXPECT_EQ(queue.HasPending(1), 1);
    queue.ExecuteAllNow(1);  // a job without completion is simply removed
    EXPECT_EQ(queue.HasPending(1), 0);
}

TEST(AsyncWorkingQueue, ExecuteReadyCompletesFinishedJobsInAddedOrder) {
    AsyncWorkingQueue queue;
    queue.Start(4);
    Completed done;
    Gate gate;
    queue.AddJob([&] { gate.Wait(); }, done.Record("slow"), 1);
    queue.AddJob([] {}, done.Record("fast"), 1);
    // A max of 0 completes nothing, even for a finished job.
    EXPECT_EQ(queue.ExecuteReady(0, 1), 0);

    // The second job finishes first and is completed alone.
    ASSERT_TRUE(Eventually([&] { return queue.ExecuteReady(4, 1) == 1; }));
    EXPECT_EQ(done.order, (std::vector<std::string>{"fast"}));
    EXPECT_EQ(queue.HasPending(1), 1);

    gate.Open();
    ASSERT_TRUE(Eventually([&] { return queue.ExecuteReady(4, 1) == 1; }));
    EXPECT_EQ(done.order, (std::vector<std::string>{"fast", "slow"}));

    // Finished jobs complete in the order they were added, at most `max` per call. One
    // worker runs its jobs in order, so once the last is done the others are too.
    AsyncWorkingQueue single;
    single.Start(1);
    for (const char* name : {"a", "b", "c"}) {
        single.AddJob([] {}, done.Record(name), 1);
    }
    // Waiting on a fourth job with no completion ensures a, b and c have finished, without
    // completing them.
    single.CompleteJobNow(single.AddJob([] {}, nullptr, 1));
    // With max 2, the first call completes a and b, and the second completes c.
    EXPECT_EQ(single.ExecuteReady(2, 1), 2);
    EXPECT_EQ(single.ExecuteReady(2, 1), 1);
    EXPECT_EQ(done.order, (std::vector<std::string>{"fast", "slow", "a", "b", "c"}));
}

TEST(AsyncWorkingQueue, ThrowingJobReportsItsExceptionToTheCompletion) {
    AsyncWorkingQueue queue;
    queue.Start(1);
    Completed done;
    queue.AddJob([] { throw std::runtime_error("disk on fire"); }, done.Record("job"), 0);
    queue.AddJob([] { throw 42; }, done.Record("odd"), 0);
    queue.ExecuteAllNow(0);
    ASSERT_EQ(done.order.size(), 2u);
    EXPECT_NE(done.order[0].find("job failed: "), std::string::npos);
    EXPECT_NE(done.order[0].find("disk on fire"), std::string::npos);
    // A thrown value that is no std::exception still fails the job. Only the prefix is checked,
    // not the text that follows it.
    EXPECT_EQ(done.order[1].rfind("odd failed: ", 0), 0u);
}

TEST(AsyncWorkingQueue, PausedQueueHoldsItsJobs) {
    AsyncWorkingQueue queue;
    queue.Start(2);
    queue.SetPaused(true);
    EXPECT_TRUE(queue.IsPaused());
    std::atomic<int> runs{0};
    Completed done;
    queue.AddJob([&] { ++runs; }, done.Record("held"), 1);
    // The 50ms wait gives the workers time to wrongly start the job.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(queue.ExecuteReady(4, 1), 0);

    // ExecuteAllNow(1) runs nothing while the queue is paused.
    queue.ExecuteAllNow(1);  // returns at once while paused
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(queue.HasPending(1), 1);

    queue.SetPaused(false);
    queue.ExecuteAllNow(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(done.order, (std::vector<std::string>{"held"}));
}

TEST(AsyncWorkingQueue, WaitingOnPausedQueueRunsJobOnCaller) {
    AsyncWorkingQueue queue;
    queue.Start(1);
    queue.SetPaused(true);
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    Completed done;
    int completed = queue.AddJob(
        [&] {
            ++runs;
            ranOn = std::this_thread::get_id();
        },
        done.Record("completed"), 0);
    int dropped = queue.AddJob([&] { ++runs; }, done.Record("dropped"), 1);

    // While paused, CompleteJobNow runs the job itself on the calling thread.
    queue.CompleteJobNow(completed);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // WaitAndDropJob also runs the job, but never its completion.
    queue.WaitAndDropJob(dropped);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(done.order, (std::vector<std::string>{"completed"}));
    EXPECT_EQ(queue.HasPending(0) + queue.HasPending(1), 0);

    // After resuming, the workers pass over the jobs that already ran.
    queue.SetPaused(false);
    queue.AddJob([] {}, nullptr, 0);
    queue.AddJob([] {}, nullptr, 1);
    queue.ExecuteAllNow(0);
    queue.ExecuteAllNow(1);
    // runs stays 2, so no job is run a second time.
    EXPECT_EQ(runs, 2);
}

TEST(AsyncWorkingQueue, JobsWithoutWorkersRunOnTheWaitingCaller) {
    AsyncWorkingQueue queue;  // never started
    Completed done;
    int id = queue.AddJob([] {}, done.Record("early"), 0);
    // The queue was never started, so CompleteJobNow runs the job on the calling thread.
    queue.CompleteJobNow(id);
    EXPECT_EQ(done.order, (std::vector<std::string>{"early"}));

    queue.Start(1);
    // After Stop there are no workers again, and ExecuteAllNow runs the new job on the caller.
    queue.Stop();
    queue.AddJob([] {}, done.Record("late"), 1);
    queue.ExecuteAllNow(1);
    EXPECT_EQ(done.order, (std::vector<std::string>{"early", "late"}));
}

TEST(AsyncWorkingQueue, UnknownJobIdsAreIgnored) {
    AsyncWorkingQueue queue;
    queue.Start(1);
    Completed done;
    int id = queue.AddJob([] {}, done.Record("job"), 0);
    // Ids that were never given out change nothing and are not reported.
    queue.WaitAndDropJob(id + 100);
    queue.CompleteJobNow(id + 100);
    EXPECT_EQ(queue.HasPending(0), 1);
    queue.WaitAndDropJob(id);
    // Dropping an id a second time is ignored. Dropping runs no completion, so done.order stays
    // empty.
    queue.WaitAndDropJob(id);
    EXPECT_EQ(queue.HasPending(0), 0);
    EXPECT_TRUE(done.order.empty());
}

TEST(AsyncWorkingQueue, CompletionMayAddAndCompleteJobs) {
    AsyncWorkingQueue queue;
    queue.Start(2);
    Completed done;
    int inner = 0;
    queue.AddJob([] {},
                 [&](bool, const char*) {
                     done.order.push_back("outer");
                     inner = queue.AddJob([] {}, done.Record("inner"), 1);
                     // A completion may add a job and complete it at once, before ExecuteAllNow
                     // moves on to "next".
                     queue.CompleteJobNow(inner);
                 },
                 1);
    queue.AddJob([] {}, done.Record("next"), 1);
    queue.ExecuteAllNow(1);
    EXPECT_EQ(done.order, (std::vector<std::string>{"outer", "inner", "next"}));
    EXPECT_EQ(queue.HasPending(1), 0);
}

TEST(AsyncWorkingQueue, CompletionCallsFromOtherThreadsAreRefused) {
    AsyncWorkingQueue queue;
    queue.Start(1);
    Completed done;
    queue.AddJob([] {}, done.Record("job"), 1);
    queue.CompleteJobNow(queue.AddJob([] {}, nullptr, 1));  // the first is surely finished now

    testsupport::ReportRecorder rec;
    int count = -1;
    // Each of the two calls from a foreign thread files one report and does nothing: no completion
    // runs.
    std::thread([&] {
        count = queue.ExecuteReady(4, 1);
        queue.ExecuteAllNow(1);
    }).join();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(done.order.empty());
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_EQ(rec.Last().title, "This must be called from main thread only");
    EXPECT_EQ(rec.Last().message, "boost::this_thread::get_id() == _current_thread_id");

    // The application may name another thread as its main thread.
    std::thread([&] {
        // After SetMainThread names this thread, its ExecuteReady works and files no report.
        queue.SetMainThread(boost::this_thread::get_id());
        count = queue.ExecuteReady(4, 1);
    }).join();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rec.Count(), 2u);
}

TEST(AsyncWorkingQueue, InvalidQueueIndexTouchesNoQueue) {
    AsyncWorkingQueue queue;
    testsupport::ReportRecorder rec;
    // Index 2 is out of range. Each of the four calls files a report, AddJob returns id 0, and
    // neither real queue gains a job.
    EXPECT_EQ(queue.AddJob([] {}, nullptr, 2), 0);
    EXPECT_EQ(queue.ExecuteReady(4, 2), 0);
    queue.ExecuteAllNow(2);
    EXPECT_EQ(queue.HasPending(2), 0);
    EXPECT_EQ(rec.Count(), 4u);
    EXPECT_TRUE(rec.HasMessage("queue < QUEUE_COUNT"));
    EXPECT_EQ(queue.HasPending(0) + queue.HasPending(1), 0);
}

TEST(AsyncWorkingQueue, DestroyingWithPendingJobsRunsNoCompletion) {
    Completed done;
    Gate gate;
    {
        AsyncWorkingQueue queue;
        queue.Start(1);
        queue.AddJob([&] { gate.Wait(); }, done.Record("running"), 0);
        queue.AddJob([] {}, done.Record("queued"), 0);
        queue.SetPaused(true);
        // Opening the gate lets the running job return, so its worker is not left blocked at the
        // gate. Because the queue is paused, the queued job is not started.
        gate.Open();
    }
    EXPECT_TRUE(done.order.empty());
}

}  // namespace
