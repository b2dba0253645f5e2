/*
 * Tests the resource registry, which stores resources under a registration type and a
 * case-sensitive name. Registering through Add<T> checks the resource's class, while AddResource
 * stores it under whatever type it is given. Find returns null silently when nothing matches,
 * whereas Get and the failing paths of Add and Replace raise halt reports that ReportRecorder
 * captures. Duplicate registrations are warned about on the engine-wide log, where WarningSink,
 * installed once, keeps the WARN texts for Take to hand over. The tests also cover groups found by
 * member, clearing the registry without touching resources held elsewhere, and Replace, which
 * moves new content into the object already registered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "ResourceTestTypes.h"
#include "Support/ReportRecorder.h"

using restest::DerivedResource;
using restest::OtherResource;
using restest::TestResource;
using restest::TextResource;

namespace {

// The second argument, false, builds the TestResource without a loader.
boost::intrusive_ptr<TestResource> MakeTest(const std::string& name) {
    return new TestResource(name, false);
}

// Keeps the warnings of the engine's log.
class WarningSink : public Log::LogSink {
public:
    void Write(Log::Severity severity, const std::string& text) override {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only WARN entries are kept; every other severity is ignored.
        if (severity == Log::WARN) {
            _warnings.push_back(text);
        }
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(_mutex);
        // Moves the list out, so each Take returns only the warnings logged since the last one.
        return std::move(_warnings);
    }

    // Added once to the engine's log, which keeps its sinks for good.
    static WarningSink& Instance() {
        // Created and added to the engine log on the first call only; every later call returns the
        // same sink.
        static WarningSink* sink = [] {
            auto* s = new WarningSink;
            Log::Logger::Instance().AddSink(s);
            return s;
        }();
        return *sink;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _warnings;
};

}  // namespace

TEST(ResourceManager, SameNameUnderTwoTypesKeepsBoth) {
    ResourceManager manager;
    auto texture = MakeTest("hero");
    boost::intrusive_ptr<OtherResource> sprite(new OtherResource("hero"));
    EXPECT_EQ(manager.Add<TestResource>(texture.get()), texture.get());
    manager.Add<OtherResource>(sprite.get());

    EXPECT_EQ(manager.Get<TestResource>("hero"), texture.get());
    EXPECT_EQ(manager.Get<OtherResource>("hero"), sprite.get());
    std::vector<Resource*> found{nullptr};
    manager.FindAllByName("hero", found);
    // found started with one nullptr, and the two matches were appended after it, making three.
    ASSERT_EQ(found.size(), 3u);  // appended, never cleared
    EXPECT_NE(std::find(found.begin(), found.end(), texture.get()), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), sprite.get()), found.end());
    EXPECT_TRUE(manager.Contains<TestResource>("hero"));
    EXPECT_FALSE(manager.Contains<TestResource>("Hero"));  // names are case-sensitive
}

TEST(ResourceManager, DuplicateRegistrationWarnsAndKeepsTheFirst) {
    ResourceManager manager;
    // Clears warnings left by earlier tests.
    WarningSink::Instance().Take();
    auto first = MakeTest("logo");
    auto second = MakeTest("logo");
    manager.Add<TestResource>(first.get());
    EXPECT_TRUE(WarningSink::Instance().Take().empty());

    // A refused duplicate still comes back from Add as the pointer passed in, and one warning
    // names it and its type.
    EXPECT_EQ(manager.Add<TestResource>(second.get()), second.get());
    EXPECT_EQ(WarningSink::Instance().Take(),
              std::vector<std::string>{
                  "Resource 'logo' of type 'class restest::TestResource' already exists"});
    EXPECT_EQ(manager.Get<TestResource>("logo"), first.get());
    std::vector<Resource*> all;
    manager.GetAllOfType(typeid(TestResource), all);
    EXPECT_EQ(all, std::vector<Resource*>{first.get()});

    // A refused resource that nobody holds yet survives the call, so the warning
    // and the caller can still read it; the caller then owns it.
    Resource* unheld = manager.Add<TestResource>(new TestResource("logo"));
    ASSERT_NE(unheld, nullptr);
    EXPECT_EQ(unheld->GetName(), "logo");
    EXPECT_EQ(WarningSink::Instance().Take().size(), 1u);
    Resource::HardPtr owned(unheld);
    EXPECT_EQ(manager.Get<TestResource>("logo"), first.get());
}

TEST(ResourceManager, MissingResourceHaltsWithItsNameAndTypeAndCallerGoesOn) {
    ResourceManager manager;
    testsupport::ReportRecorder rec;
    EXPECT_EQ(manager.Find<TestResource>("none"), nullptr);
    EXPECT_EQ(rec.Count(), 0u);  // Find is silent

    // Unlike Find, Get halts with a report naming the resource, its type and the source file, and
    // then returns null.
    TestResource* res = manager.Get<TestResource>("none");
    EXPECT_EQ(res, nullptr);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(rec.Last().message,
              "resource 'none' of type 'class restest::TestResource' not found");
    EXPECT_EQ(rec.Last().file, "src/Core/ResourceManager.cpp");
    // The usual caller pattern: go on without the resource.
    const int memory = res ? res->GetMemoryInUse() : 0;
    EXPECT_EQ(memory, 0);
}

TEST(ResourceManager, MistypedResourceIsReportedAndNeverHandedOutAsThatType) {
    ResourceManager manager;
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<OtherResource> other(new OtherResource("x"));

    Resource* asResource = other.get();
    // An OtherResource is not a TestResource: Add<TestResource> reports the failed cast and
    // returns the pointer without registering it.
    EXPECT_EQ(manager.Add<TestResource>(asResource), asResource);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "T must be a base of res");
    EXPECT_EQ(rec.Last().message, "dynamic_cast<T*>(res) != NULL");
    EXPECT_FALSE(manager.Contains<TestResource>("x"));

    // Registered under a wrong type through the untyped form: typed access refuses it.
    manager.AddResource(typeid(TestResource), other.get());
    rec.Clear();
    // Typed access checks the class on the way out: Get reports and returns null, and Find returns
    // null as well.
    EXPECT_EQ(manager.Get<TestResource>("x"), nullptr);
    EXPECT_TRUE(rec.HasTitle("T must be a base of res"));
    EXPECT_EQ(manager.Find<TestResource>("x"), nullptr);
}

TEST(ResourceManager, NullResourceHalts) {
    ResourceManager manager;
    testsupport::ReportRecorder rec;
    // Both forms return null for a null resource, with one report each.
    EXPECT_EQ(manager.AddResource(typeid(TestResource), nullptr), nullptr);
    EXPECT_EQ(rec.Last().message, "Argument 'res' is null");
    EXPECT_EQ(manager.Add<TestResource>(static_cast<TestResource*>(nullptr)), nullptr);
    EXPECT_EQ(rec.Count(), 2u);
}

TEST(ResourceManager, RegistrationTypeDecidesWhereAResourceIsFound) {
    ResourceManager manager;
    boost::intrusive_ptr<DerivedResource> derived(new DerivedResource("d"));
    derived->decoded.assign(100, 0);
    auto plain = MakeTest("p");
    plain->decoded.assign(20, 0);
    // Both are registered under TestResource, the derived one included.
    manager.Add<TestResource>(derived.get());
    manager.Add<TestResource>(plain.get());

    EXPECT_EQ(manager.Find<TestResource>("d"), derived.get());
    EXPECT_EQ(manager.Find<DerivedResource>("d"), nullptr);
    // Memory is summed per registration type: 100 + 20 = 120 under TestResource, and 0 under
    // DerivedResource, where nothing was registered.
    EXPECT_EQ(manager.GetMemoryInUse(typeid(TestResource)), 120);
    EXPECT_EQ(manager.GetMemoryInUse(typeid(DerivedResource)), 0);
    std::vector<Resource*> all;
    manager.GetAllOfType(typeid(TestResource), all);
    EXPECT_EQ(all.size(), 2u);
}

TEST(ResourceManager, GroupsAreCreatedOnceAndFoundByMember) {
    ResourceManager manager;
    ResourceGroup* menu = manager.GetOrCreateGroup("menu");
    ASSERT_NE(menu, nullptr);
    // A second call with the same name returns the group already made, which is also registered as
    // a ResourceGroup named menu.
    EXPECT_EQ(manager.GetOrCreateGroup("menu"), menu);
    EXPECT_EQ(manager.Find<ResourceGroup>("menu"), menu);
    ResourceGroup* game = manager.GetOrCreateGroup("game");

    auto shared = MakeTest("button");
    auto twin = MakeTest("button");  // same name, another object
    menu->AddResource(shared.get());
    game->AddResource(shared.get());
    game->AddResource(twin.get());

    std::vector<std::string> groups;
    manager.GetGroupsContaining(shared.get(), groups);
    // Sorted so that the check does not depend on the order in which the groups are reported.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"game", "menu"}));
    groups.clear();
    // Membership goes by object, not by name: twin shares the name button but belongs only to
    // game.
    manager.GetGroupsContaining(twin.get(), groups);
    EXPECT_EQ(groups, std::vector<std::string>{"game"});
}

TEST(ResourceManager, RemoveAllDropsRegistrationsButNotResourcesHeldElsewhere) {
    ResourceManager manager;
    const int before = TestResource::alive;
    auto kept = MakeTest("kept");
    kept->BeginUse(0);
    manager.Add<TestResource>(kept.get());
    manager.Add<TestResource>(new TestResource("only-registered", false));
    manager.Add<OtherResource>(new OtherResource("other"));
    // kept and only-registered are TestResources; the OtherResource is not counted.
    EXPECT_EQ(TestResource::alive, before + 2);

    // Only the OtherResource registrations go; TestResource entries stay.
    manager.RemoveAllOfType(typeid(OtherResource));
    EXPECT_EQ(manager.Find<OtherResource>("other"), nullptr);
    EXPECT_NE(manager.Find<TestResource>("kept"), nullptr);

    manager.RemoveAll();
    EXPECT_EQ(manager.Find<TestResource>("kept"), nullptr);
    EXPECT_EQ(manager.Find<TestResource>("only-registered"), nullptr);
    // Dropping the registrations destroyed only-registered, which nothing else held; kept survives
    // through its own pointer.
    EXPECT_EQ(TestResource::alive, before + 1);
    // Nothing was unloaded; the held resource goes on working.
    EXPECT_TRUE(kept->IsLoaded());
    kept->EndUse(0);
    EXPECT_FALSE(kept->IsLoaded());
    // The registry is usable again.
    manager.Add<TestResource>(kept.get());
    EXPECT_EQ(manager.Get<TestResource>("kept"), kept.get());
}

TEST(ResourceManager, ReplacePutsNewContentIntoTheRegisteredResource) {
    ResourceManager manager;
    boost::intrusive_ptr<TextResource> registered(new TextResource("title", "old"));
    registered->BeginUse(0);
    manager.Add<TextResource>(registered.get());
    TextResource* holder = manager.Get<TextResource>("title");

    boost::intrusive_ptr<TextResource> fresh(new TextResource("title", "new"));
    // Replace moves the fresh content into the object already registered under title and returns
    // that object, so existing pointers such as holder see the new text.
    TextResource* result = manager.Replace<TextResource, TextResource>(fresh);
    EXPECT_EQ(result, registered.get());
    EXPECT_EQ(holder->text, "new");
    // Its use state stays its own.
    EXPECT_TRUE(holder->IsLoaded());
    EXPECT_EQ(holder->GetUseCount(), 1);
    EXPECT_FALSE(fresh->IsLoaded());
}

TEST(ResourceManager, ReplaceFailuresHaltAndReturnNull) {
    ResourceManager manager;
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<Resource> missing(new TextResource("missing", "x"));
    // Nothing is registered under that name, so Replace halts and returns null.
    EXPECT_EQ((manager.Replace<Resource, TextResource>(missing)), nullptr);
    EXPECT_EQ(
        rec.Last().message,
        "Resource 'missing' of type 'class restest::TextResource' wasn't found for replacing");

    // The registered one is not of the implementation class.
    manager.Add<Resource>(new OtherResource("t"));
    boost::intrusive_ptr<Resource> text(new TextResource("t", "x"));
    // The registered object is an OtherResource, not the TextResource that Replace needs, so the
    // report names the registered object's type.
    EXPECT_EQ((manager.Replace<Resource, TextResource>(text)), nullptr);
    EXPECT_EQ(rec.Last().message,
              "Resource 't' of type 'class restest::OtherResource' is inappropriate");

    // The new one is not of the implementation class.
    manager.Add<Resource>(new TextResource("u", "x"));
    boost::intrusive_ptr<Resource> other(new OtherResource("u"));
    // Here the registered object fits but the incoming one does not, so the report names the
    // incoming object's type.
    EXPECT_EQ((manager.Replace<Resource, TextResource>(other)), nullptr);
    EXPECT_EQ(rec.Last().message,
              "Resource 'u' of type 'class restest::OtherResource' is inappropriate");
    // One report for each of the three failures.
    EXPECT_EQ(rec.Count(), 3u);
}
