// Resource groups: members follow the group's use in every mode.
#include <gtest/gtest.h>

#include "Core/ResourceGroup.h"
#include "ResourceTestFixture.h"

using restest::TestResource;

namespace {

// Returns a TestResource built from the name alone, held by the returned pointer.
boost::intrusive_ptr<TestResource> MakeMember(const std::string& name) {
    return new TestResource(name);
}

}  // namespace

// Reuses the ResourceTest fixture, which supplies Queue() for inspecting and running queued load
// jobs.
typedef ResourceTest ResourceGroupTest;

TEST_F(ResourceGroupTest, SynchronousUseLoadsMembersAndSharedMembersStayWithTheOtherGroup) {
    boost::intrusive_ptr<ResourceGroup> menu(new ResourceGroup("menu"));
    boost::intrusive_ptr<ResourceGroup> game(new ResourceGroup("game"));
    auto shared = MakeMember("shared");
    auto own = MakeMember("own");
    // shared belongs to both groups; own belongs only to menu.
    menu->AddResource(shared.get());
    menu->AddResource(own.get());
    game->AddResource(shared.get());

    menu->BeginUse(0);
    game->BeginUse(0);
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_TRUE(shared->IsLoaded());
    // Each group's synchronous use adds one to shared's count, yet its data is loaded only once.
    EXPECT_EQ(shared->GetUseCount(), 2);
    EXPECT_EQ(shared->Loader().loadDataCalls, 1);

    // Ending menu's use unloads own, whose count drops to 0, but shared keeps the use that game
    // holds.
    menu->EndUse(0);
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_FALSE(own->IsLoaded());
    EXPECT_TRUE(shared->IsLoaded());
    EXPECT_EQ(shared->GetUseCount(), 1);
    game->EndUse(0);
    EXPECT_FALSE(shared->IsLoaded());
}

TEST_F(ResourceGroupTest, MembersAreSetsAndNullIsRefused) {
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<ResourceGroup> group(new ResourceGroup("g"));
    const int memory = group->GetMemoryInUse();
    auto a = MakeMember("a");
    a->decoded.assign(1000, 0);
    group->AddResource(a.get());
    // Adding a member twice keeps one entry, and adding null raises one report, whose message is
    // the text of the failed condition.
    group->AddResource(a.get());
    group->AddResource(nullptr);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "false");

    // Prefilled with nullptr to show that GetResources appends rather than replacing the vector's
    // contents.
    std::vector<Resource*> members{nullptr};
    group->GetResources(members);
    EXPECT_EQ(members, (std::vector<Resource*>{nullptr, a.get()}));
    EXPECT_TRUE(group->Contains(a.get()));
    // A member's 1000 decoded bytes are not counted in the group's own memory figure.
    EXPECT_EQ(group->GetMemoryInUse(), memory);
    EXPECT_EQ(group->GetName(), "g");
}

TEST_F(ResourceGroupTest, MemberAddedToALoadedGroupStartsLoadingInTheBackground) {
    boost::intrusive_ptr<ResourceGroup> group(new ResourceGroup("g"));
    group->BeginUse(0);
    auto late = MakeMember("late");
    group->AddResource(late.get());
    // Joining a group that is already in use gives the newcomer one use and posts a background job
    // to queue 0 at once.
    EXPECT_EQ(late->GetUseCount(), 1);
    EXPECT_TRUE(late->IsLoading());
    EXPECT_EQ(Queue().HasPending(0), 1);
    group->AddResource(late.get());  // already a member: nothing more
    EXPECT_EQ(late->GetUseCount(), 1);
    EXPECT_EQ(Queue().HasPending(0), 1);

    // Releasing the group drops the queued load unfinished.
    group->EndUse(0);
    // The release cancels the queued job: its finishing step never runs and nothing stays pending.
    EXPECT_EQ(late->GetUseCount(), 0);
    EXPECT_FALSE(late->IsLoading());
    EXPECT_EQ(late->Loader().finishCalls, 0);
    EXPECT_EQ(Queue().HasPending(0), 0);
}

TEST_F(ResourceGroupTest, DeferredUseReachesTheMembersInTheSameUpdate) {
    boost::intrusive_ptr<ResourceGroup> group(new ResourceGroup("g"));
    auto a = MakeMember("a");
    auto b = MakeMember("b");
    group->AddResource(a.get());
    group->AddResource(b.get());
    b->BeginUse(0);  // already in use elsewhere

    // Mode 2 defers the use: neither the group nor any member changes until the next
    // ResourceLoadManager update.
    group->BeginUse(2);
    EXPECT_EQ(group->GetUseCount(), 0);
    EXPECT_FALSE(group->IsLoaded());
    EXPECT_EQ(a->GetUseCount(), 0);

    ResourceLoadManager::Instance().Update();
    EXPECT_TRUE(group->IsLoaded());
    EXPECT_EQ(group->GetUseCount(), 1);
    EXPECT_EQ(a->GetUseCount(), 1);
    // a goes from 0 to 1 and queues a load on queue 1; b, already loaded, rises from 1 to 2
    // without a new job.
    EXPECT_EQ(b->GetUseCount(), 2);
    EXPECT_TRUE(a->IsLoading());
    EXPECT_EQ(Queue().HasPending(1), 1);  // b was loaded already
    Queue().ExecuteAllNow(1);
    EXPECT_TRUE(a->IsLoaded());

    group->EndUse(2);
    // The deferred release reaches the members in the same update: a unloads, while b keeps its
    // outside use and stays loaded.
    ResourceLoadManager::Instance().Update();
    EXPECT_FALSE(group->IsLoaded());
    EXPECT_EQ(group->GetUseCount(), 0);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(b->GetUseCount(), 1);
    EXPECT_TRUE(b->IsLoaded());
}

TEST_F(ResourceGroupTest, RemoveAllReleasesMembersOfALoadedGroup) {
    const int before = TestResource::alive;
    auto kept = MakeMember("kept");
    {
        boost::intrusive_ptr<ResourceGroup> group(new ResourceGroup("g"));
        group->AddResource(kept.get());
        group->AddResource(new TestResource("owned-by-group"));
        group->BeginUse(0);
        EXPECT_TRUE(kept->IsLoaded());

        // RemoveAll releases each member's use: kept unloads and leaves the group, and the
        // resource held only by the group is destroyed, leaving alive at before + 1, which is
        // kept.
        group->RemoveAll();
        EXPECT_FALSE(kept->IsLoaded());
        EXPECT_FALSE(group->Contains(kept.get()));
        EXPECT_EQ(TestResource::alive, before + 1);
        EXPECT_TRUE(group->IsLoaded());  // the group's own state stays

        // Destroying a loaded group releases its members as well.
        group->AddResource(kept.get());  // loaded group: a background use
        // Adding to a group that is in use starts a background load, so the test waits for it
        // before checking.
        kept->WaitForLoading();
        EXPECT_TRUE(kept->IsLoaded());
    }
    // The group was destroyed at the closing brace, taking its use of kept with it.
    EXPECT_FALSE(kept->IsLoaded());
    EXPECT_EQ(kept->GetUseCount(), 0);
}
