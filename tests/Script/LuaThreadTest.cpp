// Script threads: waits, stop functions, children, errors, spawning and detaching.
#include <stdexcept>
#include <vector>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/LuaThread.h"
#include "Core/Script.h"
#include "ScriptFixture.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"
#include "Utils/utils.h"

namespace scripttest {
namespace {

class LuaThreadTest : public ScriptTest {
protected:
    void TearDown() override {
        GlobalLuaThreadManager().TerminateAll();
        GlobalLuaThreadManager().Update(0.0f);
    }

    // A thread of the global manager running the global function of that name.
    static boost::shared_ptr<LuaThread> Spawn(const std::string& functionName) {
        lua_State* L = Lua();
        lua_getglobal(L, functionName.c_str());
        luabind::object function(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return SpawnLuaThread(function);
    }
};

TEST_F(LuaThreadTest, WaitResumesOnceTheStepsReachItAndReturnsTheirSum) {
    RunLua(
        "resumes = 0\n"
        "function waiter() waited = Thread():Wait(2.0); resumes = resumes + 1 end");
    boost::shared_ptr<LuaThread> thread = Spawn("waiter");
    thread->Update(0.0f);  // starts and suspends in Wait
    for (int i = 0; i < 3; ++i) {
        thread->Update(0.5f);
    }
    EXPECT_EQ(GlobalNumber("resumes"), 0);
    thread->Update(0.75f);
    EXPECT_EQ(GlobalNumber("resumes"), 1);
    EXPECT_DOUBLE_EQ(GlobalNumber("waited"), 2.25);
    EXPECT_TRUE(thread->isFinished());
}

TEST_F(LuaThreadTest, WaitAddKeepsTheOvershootAndWaitDropsIt) {
    // Steps of 0.4 s against a period of 1 s: with WaitAdd the ticks keep to the
    // period (resumes at 1.2, 2.0, 3.2, 4.0), with Wait each tick starts afresh
    // (1.2, 2.4, 3.6, 4.8).
    RunLua(
        "function ticker(useAdd)\n"
        "  return function()\n"
        "    local t = Thread()\n"
        "    local now = 0\n"
        "    for i = 1, 4 do\n"
        "      if useAdd then t:WaitAdd(1.0); now = now + coroutine.yield()\n"
        "      else now = now + t:Wait(1.0) end\n"
        "    end\n"
        "    finishedAt = finishedAt or {}\n"
        "    finishedAt[useAdd and 'add' or 'wait'] = now\n"
        "  end\n"
        "end\n"
        "tickAdd = ticker(true); tickWait = ticker(false)");
    for (const char* name : {"tickAdd", "tickWait"}) {
        boost::shared_ptr<LuaThread> thread = Spawn(name);
        thread->Update(0.0f);
        for (int i = 0; i < 12 && !thread->isFinished(); ++i) {
            thread->Update(0.4f);
        }
    }
    RunLua("addAt = finishedAt.add; waitAt = finishedAt.wait");
    EXPECT_NEAR(GlobalNumber("addAt"), 4.0, 1e-4);
    EXPECT_NEAR(GlobalNumber("waitAt"), 4.8, 1e-4);
}

TEST_F(LuaThreadTest, StopFunctionRunsOnceInTheSameThread) {
    RunLua(
        "stops = 0\n"
        "function withStop()\n"
        "  Thread():Local().OnStopFunc = function() stops = stops + 1 end\n"
        "end");
    boost::shared_ptr<LuaThread> thread = Spawn("withStop");
    thread->Update(0.0f);
    EXPECT_FALSE(thread->isFinished());  // the stop function is still to run
    for (int i = 0; i < 3; ++i) {
        thread->Update(0.0f);
    }
    EXPECT_EQ(GlobalNumber("stops"), 1);
    EXPECT_TRUE(thread->isFinished());
}

TEST_F(LuaThreadTest, ACoroutineAScriptResumedToItsEndEndsTheThreadAtItsNextStep) {
    // The body keeps its own coroutine and waits; another script resumes that
    // coroutine to the body's end (or to an error it catches). The engine's next step
    // meets a coroutine that neither waits nor runs: the thread ends as after its own
    // resume, its stop function runs once in that coroutine, and nothing is reported.
    // After an error the stop function cannot run there: that is one failed start.
    struct Case {
        const char* name;
        const char* body;
        bool withStop;
        float step;  // the engine's steps after the script's resume: within the wait, or past it
    };
    const Case cases[] = {
        {"returned, with a stop function", "", true, 0.0f},
        {"returned, with a stop function, stepped past its wait", "", true, 10.0f},
        {"returned, without one", "", false, 0.0f},
        {"failed, without one", "error('finished by a script', 0)", false, 10.0f},
        {"failed, with a stop function", "error('finished by a script', 0)", true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLua(std::string("stops, bodyDone, resumed = 0, 'no', nil\n"
                           "function keepsItself()\n") +
               (c.withStop ? "  Thread():Local().OnStopFunc = function() stops = stops + 1 end\n"
                           : "") +
               "  kept = coroutine.running()\n"
               "  Thread():Wait(5)\n"
               "  bodyDone = 'yes'\n  " +
               c.body + "\nend");
        boost::shared_ptr<LuaThread> thread = Spawn("keepsItself");
        thread->Update(0.0f);  // starts and waits
        testsupport::ReportRecorder reports;
        RunLua("resumed = tostring(coroutine.resume(kept))");
        EXPECT_EQ(GlobalString("bodyDone"), "yes");
        EXPECT_EQ(GlobalString("resumed"), c.body[0] == '\0' ? "true" : "false");
        EXPECT_FALSE(thread->isFinished());
        for (int i = 0; i < 3; ++i) {
            thread->Update(c.step);
        }
        const bool stopFails = c.withStop && c.body[0] != '\0';
        if (stopFails) {
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(reports.Last().message, "cannot resume non-suspended coroutine");
            EXPECT_TRUE(Logged("LUA: Error in resume_function : lua runtime error"));
        } else {
            EXPECT_EQ(reports.Count(), 0u) << reports.Last().text;
            for (const std::string& line : LogLines()) {
                EXPECT_NE(line.rfind("LUA: Error in resume", 0), 0u) << line;
            }
        }
        EXPECT_EQ(GlobalNumber("stops"), c.withStop && !stopFails ? 1.0 : 0.0);
        EXPECT_TRUE(thread->isFinished());
        ClearLog();
    }
    RunLua("stops, bodyDone, resumed, kept, keepsItself = nil");
}

TEST_F(LuaThreadTest, ChildKeepsItsParentUnfinishedUntilItEnds) {
    RunLua(
        "function parent()\n"
        "  child = SpawnLuaThread(function() Thread():Wait(1.0); childDone = true end)\n"
        "end");
    boost::shared_ptr<LuaThread> thread = Spawn("parent");
    thread->Update(0.0f);
    EXPECT_TRUE(thread->hasChildren());
    EXPECT_FALSE(thread->isFinished());
    thread->Update(0.5f);  // the child starts and waits
    thread->Update(0.5f);  // still waiting: 0.5 of 1.0
    EXPECT_TRUE(GlobalIsNil("childDone"));
    EXPECT_FALSE(thread->isFinished());
    thread->Update(0.5f);  // the child ends
    thread->Update(0.0f);  // and leaves the children list
    EXPECT_FALSE(GlobalIsNil("childDone"));
    EXPECT_TRUE(thread->isFinished());
}

TEST_F(LuaThreadTest, ErrorInResumeIsLoggedAndReported) {
    RunLua("function failsLater() Thread():Wait(0); error('later failure') end");
    boost::shared_ptr<LuaThread> thread = Spawn("failsLater");
    thread->Update(0.0f);
    testsupport::ReportRecorder rec;
    thread->Update(0.0f);
    EXPECT_TRUE(Logged("LUA: Error in resume: lua runtime error"));
    ASSERT_TRUE(rec.HasTitle("Lua error"));
    EXPECT_NE(rec.Last().message.find("later failure"), std::string::npos);
    EXPECT_TRUE(thread->isFinished());
}

TEST_F(LuaThreadTest, AnErrorOfAStepOutsideTheCoroutineIsReportedAndTheStepEnds) {
    // The stop step reads "OnStopFunc" from the thread's local table, which may
    // raise; stepped by native code (a script run by name), no script's call would
    // catch it.
    WriteScript("guardedLocal.lua",
                "setmetatable(Thread():Local(), {__index = function() error('guarded local', 0) "
                "end})\n"
                "ranToItsEnd = 'yes'");
    testsupport::ReportRecorder rec;
    Script::RunScript("guardedLocal.lua");
    EXPECT_EQ(GlobalString("ranToItsEnd"), "yes");
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Lua error");
    EXPECT_EQ(rec.Last().message, "guarded local");
    RunLua("ranToItsEnd = nil");
}

TEST_F(LuaThreadTest, UpdatingARunningThreadIsARefusedResumeAndChangesNothing) {
    // A thread that updates itself, and one whose coroutine resumed the running one
    // (its coroutine is then "normal"): each Update is reported as a failed resume
    // and returns to the caller with its stack intact; the thread goes on and runs
    // its stop function once, when it ends.
    RunLua(
        "refusals = {}\n"
        "function updatesItself()\n"
        "  local t = Thread()\n"
        "  t:Local().OnStopFunc = function() table.insert(refusals, 'stop') end\n"
        "  local before = 'kept'\n"
        "  local ok, result = pcall(t.Update, t, 0)\n"
        "  table.insert(refusals, tostring(ok) .. ' ' .. tostring(result) .. ' ' .. before)\n"
        "  table.insert(refusals, tostring(t:isFinished()))\n"
        "  t:Update(0)\n"
        "  table.insert(refusals, 'after')\n"
        "  coroutine.yield()\n"
        "  table.insert(refusals, 'resumed')\n"
        "end\n"
        "function resumesAnother()\n"
        "  local outer = Thread()\n"
        "  local inner = SpawnLuaThread(function() outer:Update(0); table.insert(refusals, "
        "'inner') end)\n"
        "  inner:Detach()\n"
        "  inner:Update(0)\n"
        "  table.insert(refusals, 'outer')\n"
        "end");
    struct Case {
        const char* function;
        size_t refused;
        const char* seen;
    };
    const Case cases[] = {
        {"updatesItself", 2, "true nil kept,false,after,resumed,stop"},
        {"resumesAnother", 1, "inner,outer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        RunLua("refusals = {}");
        ClearLog();
        boost::shared_ptr<LuaThread> thread = Spawn(c.function);
        testsupport::ReportRecorder reports;
        for (int i = 0; i < 4 && !thread->isFinished(); ++i) {
            thread->Update(0.0f);
        }
        EXPECT_TRUE(thread->isFinished());
        RunLua("seen = table.concat(refusals, ',')");
        EXPECT_EQ(GlobalString("seen"), c.seen);
        ASSERT_EQ(reports.Count(), c.refused);
        for (const Checks::Report& report : reports.Reports()) {
            EXPECT_EQ(report.title, "Lua error");
            EXPECT_EQ(report.message, "cannot resume non-suspended coroutine");
            // The trace is the caller's, taken in the running coroutine: Update first.
            EXPECT_NE(report.text.find("Lua stack trace:\n[C]: "), std::string::npos)
                << report.text;
            EXPECT_NE(report.text.find("\nIn Thread("), std::string::npos) << report.text;
        }
        EXPECT_TRUE(Logged("LUA: Error in resume: lua runtime error"));
    }
    RunLua("refusals, seen = nil");
}

TEST_F(LuaThreadTest, AScriptRunByNameWithoutMemoryIsReportedOnceAndReturns) {
    // Each try fails one more allocation of the run, the thread's making among them,
    // until the run needs no more. A thread that could not be made stays finished:
    // stepped for ever, it would report on every step (the guard below ends that).
    lua_State* L = Lua();
    RunLua("function byName() local t = {} for i = 1, 4 do t[i] = {i} end ranByName = #t end");
    std::vector<Checks::Report> reports;
    const Checks::Handler previous = Checks::SetHandler([&reports](const Checks::Report& report) {
        reports.push_back(report);
        if (reports.size() > 50) {
            throw std::runtime_error("the run does not end");
        }
        return Checks::Answer::Retry;
    });
    testsupport::AllocationSweep sweep(L, 300);
    while (sweep.Next()) {
        SCOPED_TRACE(sweep.Name());
        reports.clear();
        sweep.Run([] {
            try {
                Script::RunScript("byName");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
        ASSERT_EQ(reports.size(), sweep.Failed() ? 1u : 0u);
        if (sweep.Failed()) {
            EXPECT_EQ(reports[0].message, "not enough memory");
        }
    }
    Checks::SetHandler(previous);
    EXPECT_GT(sweep.Tries(), 10);
    EXPECT_LT(sweep.Tries(), 300);
    EXPECT_EQ(GlobalNumber("ranByName"), 4.0);
    RunLua("byName, ranByName = nil");
}

class SeenJob : public Core::JobBase {
public:
    void Run() override { seen = GlobalNumber("stepsRun"); }
    double seen = -1;
};

TEST_F(LuaThreadTest, QueuedJobRunsInTheStepThatSuspendsTheThread) {
    RunLua("stepsRun = 0\nfunction stepper() stepsRun = 1; coroutine.yield(); stepsRun = 2 end");
    boost::shared_ptr<LuaThread> thread = Spawn("stepper");
    boost::intrusive_ptr<SeenJob> job(new SeenJob);
    thread->GetTimeMachine().AddJob(job, 0);
    thread->Update(0.0f);
    EXPECT_EQ(job->seen, 1);  // after the resume, before the next one
    EXPECT_TRUE(thread->GetTimeMachine().IsEmpty());
    thread->Update(0.0f);
    EXPECT_EQ(GlobalNumber("stepsRun"), 2);
    EXPECT_TRUE(thread->isFinished());
}

TEST_F(LuaThreadTest, NilStartFunctionIsFinishedAndLeavesItsManager) {
    RunLua("t = SpawnLuaThread('noSuchGlobalFunction')");
    RunLua("finishedAtOnce = t:isFinished()");
    lua_State* L = Lua();
    lua_getglobal(L, "finishedAtOnce");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_FALSE(GlobalLuaThreadManager().isEmpty());
    GlobalLuaThreadManager().Update(0.0f);
    EXPECT_TRUE(GlobalLuaThreadManager().isEmpty());
    RunLua("t = nil");
}

TEST_F(LuaThreadTest, SpawnAcceptsTheTableFirstAndLocalReturnsIt) {
    RunLua(
        "localTable = {tag = 'mine'}\n"
        "t = SpawnLuaThread(localTable, function() seenTag = Thread():Local().tag end)\n"
        "sameLocal = (t:Local() == localTable)\n"
        "t:Update(0)\n"
        "t = nil");
    EXPECT_EQ(GlobalString("seenTag"), "mine");
    lua_State* L = Lua();
    lua_getglobal(L, "sameLocal");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

// "Thread" and "_thread" give plain values: kept past the thread's end, every use
// of one is a Lua error, not a read of the freed thread.
TEST_F(LuaThreadTest, PlainValuesOfAThreadRaiseOnceTheThreadIsGone) {
    RunLua(
        "function keepThreads()\n"
        "  keptByThread, keptByGlobal = Thread(), getfenv(0)._thread\n"
        "  keptAlive = tostring(keptByThread:isFinished()) .. ' ' ..\n"
        "      tostring(keptByGlobal:hasChildren())\n"
        "end\n"
        "SpawnLuaThread(keepThreads)");
    GlobalLuaThreadManager().Update(0.0f);
    GlobalLuaThreadManager().Update(0.0f);
    EXPECT_TRUE(GlobalLuaThreadManager().isEmpty());
    EXPECT_EQ(GlobalString("keptAlive"), "false false");
    // The manager has let go of the thread; the value SpawnLuaThread returned goes
    // with Lua's collection, and the thread with it.
    Script::CollectGarbage();
    RunLua(
        "keptErrors = {}\n"
        "for _, v in ipairs({keptByThread, keptByGlobal}) do\n"
        "  for _, use in ipairs({function() return v:isFinished() end,\n"
        "                        function() return tostring(v) end,\n"
        "                        function() return v:Local() end}) do\n"
        "    keptErrors[#keptErrors + 1] = select(2, pcall(use))\n"
        "  end\n"
        "end\n"
        "keptErrors = table.concat(keptErrors, '; ')");
    EXPECT_EQ(GlobalString("keptErrors"),
              "isFinished: the script thread is gone (it has ended); "
              "__tostring: the script thread is gone (it has ended); "
              "Local: the script thread is gone (it has ended); "
              "isFinished: the script thread is gone (it has ended); "
              "__tostring: the script thread is gone (it has ended); "
              "Local: the script thread is gone (it has ended)");
    RunLua("keepThreads, keptByThread, keptByGlobal, keptAlive, keptErrors = nil");
}

TEST_F(LuaThreadTest, OwnEnvironmentKeepsGlobalsShared) {
    RunLua("function envCheck() _local = 'shadow'; sharedGlobal = 42; ownLocal = _local end");
    boost::shared_ptr<LuaThread> thread = Spawn("envCheck");
    thread->Update(0.0f);
    EXPECT_EQ(GlobalNumber("sharedGlobal"), 42);
    // A function keeps the environment it was compiled in: the main globals.
    EXPECT_EQ(GlobalString("ownLocal"), "shadow");
    EXPECT_TRUE(GlobalIsNil("_thread"));
}

TEST_F(LuaThreadTest, GuardedGlobalsDoNotBreakThreadLookups) {
    // A common "strict" guard: reading an undeclared global raises an error.
    WriteScript("strict.lua", "rawset(_G, 'strictThread', tostring(Thread()):sub(1, 7))");
    RunLua(
        "setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end})\n"
        "outsideThread = Thread()");
    Script::RunScript("strict.lua");
    RunLua("setmetatable(_G, nil)");
    EXPECT_TRUE(GlobalIsNil("outsideThread"));
    EXPECT_EQ(GlobalString("strictThread"), "Thread(");
}

TEST_F(LuaThreadTest, DetachMovesUnfinishedThreadsToTheGlobalManager) {
    RunLua(
        "function detacher()\n"
        "  local c = SpawnLuaThread(function() Thread():Wait(5) end)\n"
        "  local d = SpawnLuaThread(function() end)\n"
        "  c:Update(0); d:Update(0)\n"
        "  detachedC = c:Detach(); detachedD = d:Detach()\n"
        "end");
    boost::shared_ptr<LuaThread> thread = Spawn("detacher");
    GlobalLuaThreadManager().RemoveThread(thread.get());
    thread->Update(0.0f);
    EXPECT_TRUE(thread->hasChildren());  // cleared entries stay until the next update
    thread->Update(0.0f);
    EXPECT_TRUE(thread->isFinished());
    lua_State* L = Lua();
    // c waits and went to the global manager; d had finished and went nowhere.
    lua_getglobal(L, "detachedC");
    LuaThread* c = luabind::object_cast<LuaThread*>(luabind::object(luabind::from_stack(L, -1)));
    lua_getglobal(L, "detachedD");
    LuaThread* d = luabind::object_cast<LuaThread*>(luabind::object(luabind::from_stack(L, -1)));
    lua_pop(L, 2);
    EXPECT_TRUE(GlobalLuaThreadManager().Find(c));
    EXPECT_FALSE(GlobalLuaThreadManager().Find(d));
    RunLua("detachedC = nil; detachedD = nil");
}

TEST_F(LuaThreadTest, TerminatingItselfIsReportedAndSafe) {
    testsupport::ReportRecorder rec;
    RunLua("function selfStop() Thread():Terminate(); afterTerminate = true end");
    boost::shared_ptr<LuaThread> thread = Spawn("selfStop");
    thread->Update(0.0f);
    EXPECT_TRUE(rec.HasMessage("GetCurrent() != this"));
    EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(thread->GetState(), nullptr);
    Script::CollectGarbage();
}

TEST_F(LuaThreadTest, RunLuaThreadOutsideThreadsStepsOnceAndStaysGlobal) {
    RunLua(
        "runSteps = 0\n"
        "RunLuaThread(function() runSteps = 1; coroutine.yield(); runSteps = 2 end)");
    EXPECT_EQ(GlobalNumber("runSteps"), 1);
    EXPECT_FALSE(GlobalLuaThreadManager().isEmpty());
    GlobalLuaThreadManager().Pause();
    GlobalLuaThreadManager().Update(0.0f);
    EXPECT_EQ(GlobalNumber("runSteps"), 1);
    GlobalLuaThreadManager().Unpause();
    GlobalLuaThreadManager().Update(0.0f);
    EXPECT_EQ(GlobalNumber("runSteps"), 2);
    EXPECT_TRUE(GlobalLuaThreadManager().isEmpty());
}

TEST_F(LuaThreadTest, PauseChildrenPausesTheThreadItself) {
    RunLua(
        "pausedSteps = 0\nfunction pausable() while true do pausedSteps = pausedSteps + 1; "
        "coroutine.yield() end end");
    boost::shared_ptr<LuaThread> thread = Spawn("pausable");
    thread->Update(0.0f);
    lua_State* L = Lua();
    luabind::object(L, thread).push(L);
    lua_setglobal(L, "pausable_t");
    RunLua("pausable_t:PauseChildren()");
    thread->Update(0.0f);
    EXPECT_EQ(GlobalNumber("pausedSteps"), 1);
    RunLua("pausable_t:UnpauseChildren(); pausable_t = nil");
    thread->Update(0.0f);
    EXPECT_EQ(GlobalNumber("pausedSteps"), 2);
}

TEST_F(LuaThreadTest, TextForm) {
    RunLua("function idle() Thread():Wait(10) end");
    boost::shared_ptr<LuaThread> thread = Spawn("idle");
    thread->Update(0.0f);
    const std::string expected = "Thread(" +
                                 std::to_string(reinterpret_cast<uintptr_t>(thread->GetState())) +
                                 ", !finished, running, !paused, parent = 0,\n local = {})";
    EXPECT_EQ(thread->ToString(), expected);
    EXPECT_EQ(utils::ToString(*thread), expected);
    RunLua("function selfReferencing() Thread():Local().me = Thread(); Thread():Wait(10) end");
    boost::shared_ptr<LuaThread> other = Spawn("selfReferencing");
    other->Update(0.0f);
    const std::string text = other->ToString();
    EXPECT_NE(text.find("\"me\" = Thread("), std::string::npos) << text;
    EXPECT_LT(text.size(), 300u);
}

}  // namespace
}  // namespace scripttest
