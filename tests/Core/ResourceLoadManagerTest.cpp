// Deferred uses and releases: requests, projected counts and the per-frame update.
#include <gtest/gtest.h>

#include "ResourceTestFixture.h"

using restest::EventLog;
using restest::TestResource;
using restest::UserResource;

// Runs the manager's tests with the shared resource fixture and its Queue().
typedef ResourceTest ResourceLoadManagerTest;

TEST_F(ResourceLoadManagerTest, DeferredUseWaitsForTheUpdateAndThenQueuesOneLoad) {
    boost::intrusive_ptr<TestResource> res(new TestResource("r"));
    // Two deferred uses: only the first raises the projected count from 0 to 1 and so sends a load
    // request; the real count stays 0 until the update.
    res->BeginUse(2);
    res->BeginUse(2);
    EXPECT_EQ(res->loadRequests, 1);  // at projected count 1 only
    EXPECT_EQ(res->GetUseCount(), 0);
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(Queue().HasPending(1), 0);

    // The update applies both uses at once, giving count 2, and queues a single load job on queue
    // 1.
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(res->GetUseCount(), 2);
    EXPECT_TRUE(res->IsLoading());
    EXPECT_EQ(Queue().HasPending(1), 1);
    Queue().ExecuteAllNow(1);
    EXPECT_TRUE(res->IsLoaded());
}

TEST_F(ResourceLoadManagerTest, UseAndReleaseInOneFrameNetToZero) {
    boost::intrusive_ptr<TestResource> res(new TestResource("r"));
    EventLog events;
    boost::intrusive_ptr<TestResource> logged(new TestResource("logged", true, &events));
    ResourceLoadManager& manager = ResourceLoadManager::Instance();
    // A use and a release requested in one frame cancel out before the update.
    manager.RequestLoad(res.get());
    manager.RequestUnload(res.get());
    manager.RequestLoad(logged.get());
    manager.RequestUnload(logged.get());
    manager.Update();
    // The logging resource shows that the net count is still applied, as 0, so nothing is loaded
    // or queued.
    EXPECT_EQ(events, EventLog{"logged=0"});  // applied, with count 0
    EXPECT_EQ(res->GetUseCount(), 0);
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_FALSE(res->IsLoading());
    EXPECT_EQ(res->Loader().loadDataCalls, 0);
    EXPECT_EQ(Queue().HasPending(1), 0);

    // A loaded resource whose use and release cancel out is left alone.
    res->BeginUse(0);
    res->BeginUse(2);
    res->EndUse(2);
    manager.Update();
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_EQ(res->GetUseCount(), 1);
    EXPECT_EQ(res->Loader().loadDataCalls, 1);
}

TEST_F(ResourceLoadManagerTest, AllReleasesAreAppliedBeforeAllUses) {
    EventLog events;
    // A manager of its own with mode 0, so the uses it applies load at once rather than through a
    // queue.
    ResourceLoadManager manager(0);
    std::vector<boost::intrusive_ptr<TestResource>> used, released;
    for (int i = 0; i < 8; ++i) {
        used.push_back(new TestResource("use" + std::to_string(i), true, &events));
        released.push_back(new TestResource("rel" + std::to_string(i), true, &events));
        released.back()->BeginUse(0);
    }
    // Interleaved requests, so that no table order can pass by chance.
    for (int i = 0; i < 8; ++i) {
        manager.RequestLoad(used[i].get());
        manager.RequestUnload(released[i].get());
    }
    // The events must show all eight releases, each with count 0, before any of the eight uses,
    // each with count 1.
    manager.Update();
    ASSERT_EQ(events.size(), 16u);
    for (size_t i = 0; i < events.size(); ++i) {
        const bool isRelease = events[i].compare(0, 3, "rel") == 0;
        EXPECT_EQ(isRelease, i < 8) << events[i];
        EXPECT_EQ(events[i].back(), isRelease ? '0' : '1');
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(used[i]->IsLoaded());  // the manager's own mode 0
        EXPECT_FALSE(released[i]->IsLoaded());
    }
}

TEST_F(ResourceLoadManagerTest, DoubleReleaseEndsAtZero) {
    boost::intrusive_ptr<TestResource> res(new TestResource("r"));
    res->BeginUse(0);
    // Two deferred releases after one use: the projected counts 0 and then -1 each send a request.
    res->EndUse(2);
    res->EndUse(2);
    EXPECT_EQ(res->unloadRequests, 2);  // projected 0, then -1
    ResourceLoadManager::Instance().Update();
    // After the update the count ends at 0, not -1, and the data is unloaded once.
    EXPECT_EQ(res->GetUseCount(), 0);
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(res->Loader().unloadCalls, 1);
}

TEST_F(ResourceLoadManagerTest, NullIsRefusedAndAnEmptyUpdateDoesNothing) {
    testsupport::ReportRecorder rec;
    ResourceLoadManager manager(2);
    // Null requests are refused with one report each and leave nothing queued, so the update that
    // follows has no work.
    manager.RequestLoad(nullptr);
    EXPECT_EQ(rec.Last().message, "Invalid argument 'res'");
    manager.RequestUnload(nullptr);
    EXPECT_EQ(rec.Count(), 2u);
    manager.Update();
    EXPECT_EQ(Queue().HasPending(0) + Queue().HasPending(1), 0);
}

TEST_F(ResourceLoadManagerTest, RequestsKeepTheirResourcesAliveUntilApplied) {
    const int before = TestResource::alive;
    ResourceLoadManager manager(0);
    // A pending request holds a reference: this resource, held by no one else, lives until Clear
    // forgets the request unapplied, and then it is destroyed.
    manager.RequestLoad(new TestResource("temporary", false));
    EXPECT_EQ(TestResource::alive, before + 1);
    manager.Clear();  // forgotten unapplied
    EXPECT_EQ(TestResource::alive, before);

    boost::intrusive_ptr<TestResource> res(new TestResource("r"));
    manager.RequestLoad(res.get());
    // Cleared before the update, so this request is never applied.
    manager.Clear();
    manager.Update();
    EXPECT_EQ(res->GetUseCount(), 0);
    EXPECT_FALSE(res->IsLoaded());
}

TEST_F(ResourceLoadManagerTest, UsesRequestedWhileUpdatingAreAppliedByTheNextUpdate) {
    // A resource that uses another in its own load asks for that use in the deferred
    // mode while the update runs; the request must not be lost.
    boost::intrusive_ptr<TestResource> texture(new TestResource("texture"));
    boost::intrusive_ptr<UserResource> sheet(new UserResource("sheet", texture.get()));
    ResourceLoadManager& manager = ResourceLoadManager::Instance();
    // Loading the sheet during the update asks for a deferred use of texture; that request is
    // applied by the next update, not by the one running.
    sheet->BeginUse(2);
    manager.Update();
    EXPECT_TRUE(sheet->IsLoaded());
    EXPECT_EQ(texture->GetUseCount(), 0);
    manager.Update();
    EXPECT_EQ(texture->GetUseCount(), 1);
    EXPECT_TRUE(texture->IsLoading());

    // The release takes the same path: the sheet's release is applied in one update and texture's
    // in the next, which also drops texture's queued job.
    sheet->EndUse(2);
    manager.Update();
    manager.Update();
    EXPECT_EQ(texture->GetUseCount(), 0);
    EXPECT_FALSE(texture->IsLoading());
    EXPECT_EQ(Queue().HasPending(1), 0);
}
