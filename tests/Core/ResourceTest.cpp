// Use counts, load modes and loaders, with jobs run by the real async working queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ResourceTestFixture.h"
#include "Support/Wait.h"

using restest::TestLoader;
using restest::TestResource;

namespace {

// Builds a TestResource, by default named res and with a loader whose calls and threads the tests
// inspect.
boost::intrusive_ptr<TestResource> Make(const std::string& name = "res", bool loader = true) {
    return new TestResource(name, loader);
}

}  // namespace

TEST_F(ResourceTest, SynchronousUsesLoadOnceAndTheLastReleaseUnloads) {
    auto res = Make();
    // Two synchronous uses: the first loads, decoding and finishing on the spot; the second only
    // raises the count to 2.
    res->BeginUse(0);
    res->BeginUse(0);
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_TRUE(res->ready);
    EXPECT_EQ(res->GetUseCount(), 2);
    EXPECT_EQ(res->Loader().loadDataCalls, 1);
    EXPECT_EQ(res->Loader().finishCalls, 1);

    res->EndUse(0);
    EXPECT_TRUE(res->IsLoaded());
    // The last release unloads once and clears decoded; no job was posted to either queue at any
    // point.
    res->EndUse(0);
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(res->Loader().unloadCalls, 1);
    EXPECT_TRUE(res->decoded.empty());
    EXPECT_EQ(Queue().HasPending(0) + Queue().HasPending(1), 0);
}

TEST_F(ResourceTest, SynchronousLoadRunsBothStepsOnTheCallerAndIsLoadingOnlyWhileDecoding) {
    auto res = Make();
    EXPECT_FALSE(res->IsLoading());
    // Mode 0 runs decoding and finishing on the calling thread, and IsLoading is true only during
    // decoding, as the loader records.
    res->Load(0);
    EXPECT_TRUE(res->Loader().loadingSeenWhileDecoding);
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(res->Loader().decodeThread, std::this_thread::get_id());
    EXPECT_EQ(res->Loader().finishThread, std::this_thread::get_id());
    // A direct Load loads whatever the use count.
    EXPECT_TRUE(res->IsLoaded());
    // Load ignores the use count, which stays 0.
    EXPECT_EQ(res->GetUseCount(), 0);
}

TEST_F(ResourceTest, ResourceWithoutLoaderFollowsItsUseCount) {
    auto res = Make("plain", false);
    // Without a loader, even background mode 1 marks the resource loaded at once and posts no job.
    res->BeginUse(1);
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_FALSE(res->IsLoading());
    res->EndUse(1);
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(Queue().HasPending(0), 0);
}

TEST_F(ResourceTest, UnbalancedReleasesAreReportedAndCountOnBelowZero) {
    testsupport::ReportRecorder rec;
    auto res = Make();
    // Releasing at count 0 reports the failed condition and still counts down, to -1, without
    // unloading.
    res->EndUse(0);
    EXPECT_EQ(rec.Last().message, "_use_count > 0");
    EXPECT_EQ(res->GetUseCount(), -1);
    EXPECT_EQ(res->Loader().unloadCalls, 0);

    rec.Clear();
    // Back from -1 to 0: this is reported because the count was below zero, and nothing loads; the
    // next use reaches 1 and loads without a report.
    res->BeginUse(0);
    EXPECT_EQ(rec.Last().message, "_use_count >= 0");
    EXPECT_EQ(res->GetUseCount(), 0);
    EXPECT_FALSE(res->IsLoaded());

    res->BeginUse(0);  // reaches exactly 1: loads, no report
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_TRUE(res->IsLoaded());
}

TEST_F(ResourceTest, BackgroundUsePostsOneJobAndASynchronousUseFinishesIt) {
    auto res = Make();
    // Mode 1 marks the resource as loading and posts one job to queue 0.
    res->BeginUse(1);
    EXPECT_TRUE(res->IsLoading());
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(Queue().HasPending(0), 1);
    // The resource is already loading, so this request posts nothing.
    res->Load(1);  // a second background request is dropped
    EXPECT_EQ(Queue().HasPending(0), 1);

    // The count rises to 2, but only a step from 0 to 1 loads, so nothing else happens.
    res->BeginUse(0);  // count 2: no load of its own
    EXPECT_EQ(res->GetUseCount(), 2);
    EXPECT_FALSE(res->IsLoaded());

    // A synchronous Load waits for the posted job's decoding on the worker thread, then runs the
    // finishing step here; each step runs once.
    res->Load(0);  // waits for the job and runs its completion here
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(Queue().HasPending(0), 0);
    EXPECT_EQ(res->Loader().loadDataCalls, 1);
    EXPECT_EQ(res->Loader().finishCalls, 1);
    EXPECT_NE(res->Loader().decodeThread, std::this_thread::get_id());
    EXPECT_EQ(res->Loader().finishThread, std::this_thread::get_id());
}

TEST_F(ResourceTest, SynchronousLoadCompletesAQueuedDeferredJob) {
    auto res = Make();
    // Mode 2 posts its job to queue 1 rather than queue 0.
    res->Load(2);
    EXPECT_EQ(Queue().HasPending(1), 1);
    EXPECT_EQ(Queue().HasPending(0), 0);

    // A synchronous use completes the queued job at once, taking it off queue 1.
    res->BeginUse(0);
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_TRUE(res->ready);
    EXPECT_EQ(Queue().HasPending(1), 0);
    EXPECT_EQ(res->Loader().loadDataCalls, 1);
    // Running queue 1 afterwards finds nothing left to finish.
    Queue().ExecuteAllNow(1);
    EXPECT_EQ(res->Loader().finishCalls, 1);  // the completion ran once
}

TEST_F(ResourceTest, QueueOneJobsFinishWhenTheFrameCollectsThem) {
    auto res = Make();
    res->Load(2);
    // Polls queue 1 until a collecting call has run at least one completion; the finishing step
    // runs on the thread doing the collecting.
    testsupport::WaitUntil([] { return Queue().ExecuteReady(4, 1) != 0; });
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_EQ(res->Loader().finishThread, std::this_thread::get_id());
}

TEST_F(ResourceTest, UnloadWithAQueuedJobSkipsTheFinishingStep) {
    auto res = Make();
    // Hold blocks the loader's decoding step until Release is called.
    res->Loader().Hold();
    res->BeginUse(1);
    // The decoding step is held while Unload starts: Unload must wait for it to end.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res->Loader().Release();
    });
    // EndUse(1) takes the count to 0 while decoding is blocked; the releaser lets decoding end 50
    // ms later, and the finishing step is skipped.
    res->EndUse(1);
    releaser.join();
    EXPECT_EQ(res->Loader().loadDataCalls, 1);
    EXPECT_FALSE(res->Loader().decoding);
    EXPECT_EQ(res->Loader().finishCalls, 0);
    // unloadCalls stays 0 because no finishing step ever made the data loaded.
    EXPECT_EQ(res->Loader().unloadCalls, 0);  // nothing was loaded
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(Queue().HasPending(0), 0);

    // The loader can load again afterwards.
    res->BeginUse(0);
    EXPECT_TRUE(res->IsLoaded());
}

TEST_F(ResourceTest, AResourceWithAQueuedJobStaysAliveUntilTheJobIsDone) {
    const int before = TestResource::alive;
    {
        auto res = Make();
        // The job posted to queue 1 holds a reference, so the resource outlives this scope.
        res->Load(2);
    }
    EXPECT_EQ(TestResource::alive, before + 1);
    // Running the job lets go of the last reference, and the resource is destroyed.
    Queue().ExecuteAllNow(1);
    EXPECT_EQ(TestResource::alive, before);
}

TEST_F(ResourceTest, FailedDecodingHaltsWithTheErrorTextAndLeavesTheResourceUnloaded) {
    // The load mode, what decoding throws, whether the finishing step throws, the expected report
    // text, and whether that text must match exactly or only be contained, as in background modes
    // 1 and 2.
    struct Case {
        int mode;
        TestLoader::Failure failure;
        bool finishFails;
        const char* expected;
        bool exact;
    };
    const Case cases[] = {
        {0, TestLoader::Failure::Standard, false, "decoder broke", true},
        {0, TestLoader::Failure::Other, false, "unknown exception", true},
        {1, TestLoader::Failure::Standard, false, "decoder broke", false},
        {2, TestLoader::Failure::Standard, false, "decoder broke", false},
        {0, TestLoader::Failure::None, true, "upload broke", true},
        {2, TestLoader::Failure::None, true, "upload broke", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.expected);
        testsupport::ReportRecorder rec;
        auto res = Make();
        res->Loader().failure = c.failure;
        res->Loader().finishFails = c.finishFails;
        // Sets the count to 1 and loads in the case's mode; the background modes need the wait for
        // their job to finish or fail.
        res->SetUseCount(1, c.mode);
        if (c.mode != 0) {
            res->WaitForLoading();
        }
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "Halt occured");
        if (c.exact) {
            EXPECT_EQ(rec.Last().message, c.expected);
        } else {
            EXPECT_NE(rec.Last().message.find(c.expected), std::string::npos) << rec.Last().message;
        }
        EXPECT_FALSE(res->IsLoaded());
        EXPECT_FALSE(res->IsLoading());
        // The finishing step ran only when decoding succeeded, which is the case only where
        // finishing itself throws.
        EXPECT_EQ(res->Loader().finishCalls, c.finishFails ? 1 : 0);
        // A failed load leaves the count at 1.
        EXPECT_EQ(res->GetUseCount(), 1);

        // A later load may try again.
        res->Loader().failure = TestLoader::Failure::None;
        res->Loader().finishFails = false;
        // With the failure turned off, a synchronous Load succeeds.
        res->Load(0);
        EXPECT_TRUE(res->IsLoaded());
    }
}

TEST_F(ResourceTest, UnknownModeHaltsAndLeavesTheLoaderIdle) {
    testsupport::ReportRecorder rec;
    auto res = Make();
    // Mode 3 is not a known mode: one report, and no job on either queue.
    res->Load(3);
    EXPECT_EQ(rec.Last().message, "Unknown load mode provided");
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(Queue().HasPending(0) + Queue().HasPending(1), 0);
    // The loader was left idle, so a background load still works afterwards without another
    // report.
    res->Load(1);
    EXPECT_EQ(Queue().HasPending(0), 1);
    res->WaitForLoading();
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_EQ(rec.Count(), 1u);
}

TEST_F(ResourceTest, WaitForLoadingOnAnIdleResourceHalts) {
    testsupport::ReportRecorder rec;
    auto res = Make();
    // A deferred use does nothing until the manager updates, so waiting here finds nothing loading
    // and reports it.
    res->BeginUse(2);  // not applied yet: nothing is loading
    res->WaitForLoading();
    EXPECT_EQ(rec.Last().message,
              "It's not normal to wait for loading a resource which is not even being loaded");
    EXPECT_FALSE(res->IsLoaded());

    rec.Clear();
    auto plain = Make("plain", false);
    // Waiting is silent when there is no loader or the resource is already loaded.
    plain->WaitForLoading();  // no loader: nothing to wait for
    res->Load(0);
    res->WaitForLoading();  // already loaded
    EXPECT_EQ(rec.Count(), 0u);
}

TEST_F(ResourceTest, ReloadLoadsAgainAndDropsAQueuedJob) {
    auto res = Make();
    // Reload on an idle, unloaded resource does nothing.
    res->Reload(0);  // idle and unloaded: nothing
    EXPECT_EQ(res->Loader().loadDataCalls, 0);
    EXPECT_FALSE(res->IsLoaded());

    res->BeginUse(0);
    // On a loaded resource, Reload unloads and loads again, so decoding has now run twice.
    res->Reload(0);
    EXPECT_EQ(res->Loader().unloadCalls, 1);
    EXPECT_EQ(res->Loader().loadDataCalls, 2);
    EXPECT_TRUE(res->IsLoaded());

    auto queued = Make("queued");
    queued->Load(1);
    // On a queued job, Reload drops that job without finishing it and posts a new one, so only one
    // job is pending; waiting then decodes a second time and finishes once.
    queued->Reload(1);  // the first job is dropped unfinished, a new one is posted
    EXPECT_EQ(queued->Loader().finishCalls, 0);
    EXPECT_EQ(Queue().HasPending(0), 1);
    queued->WaitForLoading();
    EXPECT_EQ(queued->Loader().loadDataCalls, 2);
    EXPECT_EQ(queued->Loader().finishCalls, 1);
    EXPECT_TRUE(queued->IsLoaded());
}
