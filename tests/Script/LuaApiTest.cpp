// The main Lua API in the engine's Lua state: the case table of the value types
// and functions, controllers from the factory, script checks, resource uploads and
// releases, and jobs that suspend the calling script thread.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <luabind/luabind.hpp>
#include <rapidxml/rapidxml.hpp>
#include <luabind/yield_policy.hpp>

#include "Core/ControllerManager.h"
#include "Core/LuaThread.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "Core/ScriptFunctions.h"
#include "Core/VarlistObjectFactory.h"
#include "IO/VirtualFileSystem.h"
#include "MM/AudioResource.h"
#include "Render/StreamingAnimation.h"
#include "ScriptFixture.h"
#include "Support/LuaGlobals.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace scripttest {
namespace {

// Paths are relative to ENGINE_SOURCE_DIR, or to the working directory when it is unset. A file
// that cannot be opened reads as an empty string, which the test's ASSERT_FALSE catches.
std::string ReadSourceFile(const std::string& relative) {
    const char* root = std::getenv("ENGINE_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The runner script provides the failures list and the casesRun count that the case file fills in.
// Requiring more than 30 cases keeps a truncated case file from passing, and an empty joined
// failure text means every case passed.
TEST_F(ScriptTest, MainApiCaseTable) {
    const std::string runner = ReadSourceFile("tests/Support/data/lua_case_runner.lua");
    const std::string cases = ReadSourceFile("tests/Script/data/lua_api_cases.lua");
    ASSERT_FALSE(runner.empty());
    ASSERT_FALSE(cases.empty());
    RunLua(runner);
    RunLua(cases);
    RunLua("failureText = table.concat(failures, '\\n')");
    EXPECT_GT(GlobalNumber("casesRun"), 30);
    EXPECT_EQ(GlobalString("failureText"), "");
}

// A controller that counts its steps and its instances.
class StepCounter : public IController {
public:
    // alive counts the instances that exist, so a test can see when a controller has been freed.
    explicit StepCounter(int limit) : IController("steps"), limit(limit) { ++alive; }
    ~StepCounter() override { --alive; }
    // Only steps with a positive dt are counted.
    void Update(float dt) override {
        if (dt > 0.0f) {
            ++steps;
        }
    }
    bool IsFinished() override { return steps >= limit; }

    // The limit comes from the "limit" variable and defaults to 1. last keeps the newest instance
    // so the test can inspect it after Lua has made it.
    static IController* Create(VariableSet& variables) {
        last = new StepCounter(variables.findName("limit") ? variables.getInt("limit") : 1);
        return last;
    }

    int limit;
    int steps = 0;
    static int alive;
    static StepCounter* last;
};
int StepCounter::alive = 0;
StepCounter* StepCounter::last = nullptr;

TEST_F(ScriptTest, ControllerFromTheFactoryRunsInTheManager) {
    // The result of this first call is not checked: the factory is global, and another test in
    // this file registers the same name. A second registration returns false.
    Core::GetControllerFactory().Register("steps", &StepCounter::Create);
    EXPECT_FALSE(Core::GetControllerFactory().Register("steps", &StepCounter::Create));

    RunLua(
        "local v = VariableSet(); v:setInt('limit', 2)\n"
        "kernel:addController(controlFactory:Create('steps', v))");
    ASSERT_NE(StepCounter::last, nullptr);
    EXPECT_EQ(StepCounter::last->limit, 2);
    Core::ControllerManager& manager = Core::ControllerManager::Instance();
    // The controller added from Lua only runs once the manager has taken it in with AddPending.
    // Trace: the limit is 2, two updates of 0.1 give 2 steps, and the third update finds it
    // finished and releases it.
    manager.AddPending();
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_EQ(StepCounter::last->steps, 2);
    manager.Update(0.1f);  // finished: released
    // Lua may still hold a reference, so the collector has to run before the instance count can
    // reach 0.
    Script::CollectGarbage();
    EXPECT_EQ(manager.ActiveCount(), 0u);
    EXPECT_EQ(StepCounter::alive, 0);
}

TEST_F(ScriptTest, ControllerThatScriptsDropIsFreedByTheCollector) {
    Core::GetControllerFactory().Register("steps", &StepCounter::Create);
    // The local goes out of scope when the chunk ends, leaving only the collector to free the
    // controller.
    RunLua("local c = controlFactory:Create('steps', VariableSet())");
    EXPECT_EQ(StepCounter::alive, 1);
    Script::CollectGarbage();
    EXPECT_EQ(StepCounter::alive, 0);
}

TEST_F(ScriptTest, AssertFromScripts) {
    testsupport::ReportRecorder rec;
    RunLua("Assert(true); Assert(true, 'fine')");
    EXPECT_EQ(rec.Count(), 0u);

    RunLua("Assert(false, 'Player missing')");
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Player missing");
    EXPECT_EQ(rec.Last().message, "expr");

    RunLua("Assert(1 == 2)");
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_EQ(rec.Last().title, "Assersion failed");
    EXPECT_EQ(rec.Last().message, "expr");
}

TEST_F(ScriptTest, LogFunctionsWriteTheText) {
    RunLua("WriteMessage('info line'); WriteDebugMessage('debug line'); WriteError('error line')");
    EXPECT_TRUE(Logged("info line"));
    EXPECT_TRUE(Logged("debug line"));
    EXPECT_TRUE(Logged("error line"));
}

// Reports one byte in use, so it counts as a real resource. OtherAsset is a separate type that can
// share a name with it.
class Asset : public Resource {
public:
    explicit Asset(const std::string& name) : _name(name) {}
    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override { return 1; }

private:
    std::string _name;
};
class OtherAsset : public Asset {
public:
    using Asset::Asset;
};

// Trace: 'hero' reaches both resources of that name, 'forest' reaches the tree through its group,
// and the unknown name leaves no trace. Nothing loads until the load manager updates. On release
// there is no group called 'hero', so that last call does nothing, and the use counts fall back to
// 0.
TEST_F(ScriptTest, UploadAndReleaseAreDeferredToTheLoadManager) {
    ResourceManager& resources = ResourceManager::Instance();
    // One name under two types, and a group with a third resource.
    Resource::HardPtr a(resources.Add<Asset>(new Asset("hero")));
    Resource::HardPtr b(resources.Add<OtherAsset>(new OtherAsset("hero")));
    Resource::HardPtr c(resources.Add<Asset>(new Asset("tree")));
    resources.GetOrCreateGroup("forest")->AddResource(c.get());
    ResourceLoadManager& loads = ResourceLoadManager::Instance();

    RunLua("UploadResource('hero'); UploadResourceGroup('forest'); UploadResource('nobody')");
    EXPECT_FALSE(a->IsLoaded());  // only requested so far
    loads.Update();
    EXPECT_TRUE(a->IsLoaded() && b->IsLoaded() && c->IsLoaded());
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(c->GetUseCount(), 1);

    RunLua("ReleaseResource('hero'); ReleaseResourceGroup('forest'); ReleaseResourceGroup('hero')");
    loads.Update();
    EXPECT_FALSE(a->IsLoaded() || b->IsLoaded() || c->IsLoaded());
    EXPECT_EQ(b->GetUseCount(), 0);
    resources.RemoveAll();
}

// A streaming animation of a path with no data: constructing it reports that once,
// and it still counts its own memory.
Resource::HardPtr EmptyAnimation(const std::string& id) {
    // The id also forms the path, which points to no data. rapidxml needs a mutable,
    // null-terminated buffer.
    const std::string xml = "<animation id='" + id + "' path='nowhere/" + id + "'/>";
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(text.data());
    return Resource::HardPtr(new Render::StreamingAnimation(doc.first_node()));
}

TEST_F(ScriptTest, StreamingAnimationMemoryInUseFromScripts) {
    ResourceManager& resources = ResourceManager::Instance();
    testsupport::ReportRecorder rec;
    Resource::HardPtr walk = EmptyAnimation("walk");
    Resource::HardPtr run = EmptyAnimation("run");
    Resource::HardPtr idle = EmptyAnimation("idle");
    // One report per animation constructed.
    EXPECT_EQ(rec.Count(), 3u);
    for (const Resource::HardPtr& anim : {walk, run, idle}) {
        // The animations are built outside Add, so they are registered under their type by hand.
        resources.AddResource(typeid(Render::StreamingAnimation), anim.get());
        ASSERT_GT(anim->GetMemoryInUse(), 0);
    }
    // A group with two animations and a resource of another type; another group
    // with the third animation.
    Resource::HardPtr other(resources.Add<Asset>(new Asset("walk")));
    resources.GetOrCreateGroup("hero")->AddResource(walk.get());
    resources.GetOrCreateGroup("hero")->AddResource(run.get());
    resources.GetOrCreateGroup("hero")->AddResource(other.get());
    resources.GetOrCreateGroup("scenery")->AddResource(idle.get());

    RunLua(
        "total = GetStreamingAnimationMemoryInUse()\n"
        "hero = GetStreamingAnimationMemoryInUseByGroup('hero')\n"
        "scenery = GetStreamingAnimationMemoryInUseByGroup('scenery')\n"
        "nobody = GetStreamingAnimationMemoryInUseByGroup('nobody')\n");
    const double w = walk->GetMemoryInUse(), r = run->GetMemoryInUse(), i = idle->GetMemoryInUse();
    EXPECT_EQ(GlobalNumber("total"), w + r + i);
    EXPECT_EQ(GlobalNumber("hero"), w + r);
    EXPECT_EQ(GlobalNumber("scenery"), i);
    EXPECT_EQ(GlobalNumber("nobody"), 0);
    resources.RemoveAll();
}

// A job that records the script variable of its name when it runs.
class MarkJob : public Core::JobBase {
public:
    explicit MarkJob(const std::string& name) : _name(name) {}
    void Run() override { Script::DoString(_name + " = 'loaded'"); }

private:
    std::string _name;
};

// Queues the job. Bound with luabind::yield, the calling script thread yields once the job is
// queued.
void LoadMark(const std::string& name) {
    LuaC::QueueScriptJob(Core::JobPtr(new MarkJob(name)));
}

class ScriptJobTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The static flag limits the binding to the first SetUp in the process.
        static bool bound = false;
        if (!bound) {
            luabind::module(Lua())[luabind::def("LoadMark", &LoadMark, luabind::yield)];
            bound = true;
        }
    }
    // Terminated threads are removed by the following update.
    void TearDown() override {
        GlobalLuaThreadManager().TerminateAll();
        GlobalLuaThreadManager().Update(0.0f);
    }
};

TEST_F(ScriptJobTest, LoadingSuspendsTheThreadUntilTheJobHasRun) {
    RunLua(
        "first, second, seen = nil, nil, nil\n"
        "function loader()\n"
        "  LoadMark('first')\n"
        "  seen = first\n"
        "  LoadMark('second')\n"
        "  seen = seen .. ' ' .. second\n"
        "end\n"
        "worker = SpawnLuaThread(loader)");
    boost::shared_ptr<LuaThread> thread = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(thread);

    thread->Update(0.0f);  // suspends in the first load, whose job then runs
    EXPECT_EQ(GlobalString("first"), "loaded");
    EXPECT_TRUE(GlobalIsNil("seen"));
    thread->Update(0.0f);  // the next line sees the load; the second load suspends
    EXPECT_EQ(GlobalString("seen"), "loaded");
    EXPECT_EQ(GlobalString("second"), "loaded");
    thread->Update(0.0f);
    EXPECT_EQ(GlobalString("seen"), "loaded loaded");
    EXPECT_TRUE(thread->isFinished());
    RunLua("worker = nil");
}

// Outside a script thread there is no thread to suspend. A failed check is reported, the yield
// fails as a Lua error, and no job runs, so "outside" stays nil.
TEST_F(ScriptJobTest, LoadingOutsideAScriptThreadQueuesNothing) {
    testsupport::ReportRecorder rec;
    RunLua("outside = nil; LoadMark('outside')");
    EXPECT_TRUE(rec.HasMessage("thread != NULL"));
    EXPECT_TRUE(rec.HasTitle("Lua error"));
    bool yieldError = false;
    for (const Checks::Report& report : rec.Reports()) {
        yieldError =
            yieldError || report.message.find("attempt to yield across") != std::string::npos;
    }
    EXPECT_TRUE(yieldError);
    EXPECT_TRUE(GlobalIsNil("outside"));
}

TEST_F(ScriptJobTest, LoadResourceIsDoneWhenTheScriptGoesOn) {
    testsupport::TempDir dir;
    // The file declares the group "menu" with one sample. Setting the write directory to the temp
    // folder lets LoadResource find it.
    dir.Write("sounds.xml",
              "<Resources><Sounds group='menu'><sample id='click' path='click.ogg'/>"
              "</Sounds></Resources>");
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());
    RunLua(
        "before, after = nil, nil\n"
        "worker = SpawnLuaThread(function()\n"
        "  before = GetTextureMemoryInUseByGroup('menu')\n"
        "  LoadResource('sounds.xml')\n"
        "  UploadResourceGroup('menu')\n"
        "  after = 'done'\n"
        "end)");
    boost::shared_ptr<LuaThread> thread = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(thread);

    thread->Update(0.0f);  // suspends in the load, whose job then reads the file
    Resource* click = ResourceManager::Instance().Find<MM::AudioResource>("click");
    ASSERT_NE(click, nullptr);
    // 0 because the group did not exist yet when the script read it.
    EXPECT_EQ(GlobalNumber("before"), 0);
    EXPECT_TRUE(GlobalIsNil("after"));
    thread->Update(0.0f);  // the next line finds the group the file described
    EXPECT_EQ(GlobalString("after"), "done");
    // The upload the script requested takes effect only when the load manager updates.
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(click->GetUseCount(), 1);
    ResourceManager::Instance().Find<ResourceGroup>("menu")->EndUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(thread->isFinished());
    RunLua("worker = nil");
    IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
    ResourceManager::Instance().RemoveAll();
}

}  // namespace
}  // namespace scripttest
