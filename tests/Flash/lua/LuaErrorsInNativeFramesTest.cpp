// A Lua error raised while native frames of the display list's Lua API are on the
// stack ends those frames as an exception does: a finalizer that raises at an
// allocation the engine makes before its own protected call (a handler's
// arguments, an element handed to apply, a bound call's result, a constructor, a
// property's string), or a native function that fails an argument check or raises.
// The error reaches the script's pcall with its own message; the current object,
// the Lua lock, the lent event and the stack roots are as before the call, and
// nothing that was made is leaked (the sanitizer build checks the leaks at exit).
// An error raised where a binding reads a table reaches the script as it was
// raised; a finalizer's error while a failed check is reported, and a memory error
// while an instance is collected, leave the report, the checking code and the
// instance's destruction whole.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <lua.hpp>

#include "Core/Script.h"
#include "Flash/FQueryFixture.h"
#include "Flash/FlashLua.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fquery/fquery.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

// armFinalizerError(gap) leaves a userdata whose finalizer raises "gc boom" as
// garbage and makes the collector due once gap more bytes are allocated; with a
// step multiplier of 0 a step is a whole cycle, so the finalizer runs at the
// allocation that crosses the threshold. The threshold is the bytes in use when
// the collector restarts; a table's array part (4 KB) then goes and a string takes
// all of it but gap bytes (a string costs 25 bytes besides its characters).
// disarmFinalizerError() steps as usual again and collects, which runs the
// finalizer if nothing did (answering false then), and collects once more, since a
// finalizer that raises leaves its cycle unfinished.
const char* const kArming = R"(
function armFinalizerError(gap)
  local p = newproxy(true)
  getmetatable(p).__gc = function() error('gc boom') end
  p = nil
  shrinking = {}
  for i = 1, 256 do shrinking[i] = true end
  for i = 1, 256 do shrinking[i] = nil end
  collectgarbage('setstepmul', 0)
  local before = collectgarbage('count')
  collectgarbage('restart')
  if gap > 0 then
    shrinking.x = true
    padding = string.rep('y', math.floor((before - collectgarbage('count')) * 1024) - gap - 25)
  end
end
function disarmFinalizerError()
  collectgarbage('setstepmul', 200)
  shrinking, padding = nil, nil
  local ranBefore = pcall(collectgarbage, 'collect')
  collectgarbage('collect')
  return ranBefore
end
)";

// Whether another thread can take the Lua lock now, that is, whether this thread
// holds no level of it.
bool LuaLockIsFree() {
    bool taken = false;
    std::thread other([&taken] {
        taken = Script::LuaLock().try_lock();
        if (taken) {
            Script::LuaLock().unlock();
        }
    });
    other.join();
    return taken;
}

class LuaErrorsInNativeFrames : public FQueryTest {
protected:
    void SetUp() override {
        FQueryTest::SetUp();
        L = FlashLuaState();
        a = NewSprite("A");
        b = NewSprite("B");
        // Held by the test: its collections must free only what the tries made.
        AddRefIfAlive(D(a));
        AddRefIfAlive(D(b));
        SetFlashLuaGlobal("a", D(a));
        SetFlashLuaGlobal("b", D(b));
        RunFlashLua(kArming);
        top = lua_gettop(L);
    }
    void TearDown() override {
        EventManager::getInstance().removeAllHandlers(D(a));
        EventManager::getInstance().removeAllHandlers(D(b));
        RunFlashLua(
            "a, b, sel, kept, ok, message, seen, first, second, gap, made, value, "
            "armFinalizerError, disarmFinalizerError = nil");
        Script::CollectGarbage();
        EXPECT_EQ(lua_gettop(L), top);
        ReleaseIfAlive(D(a));
        ReleaseIfAlive(D(b));
        FQueryTest::TearDown();
    }

    // What must hold after every try: nothing of the native frames is left over.
    void ExpectFramesEnded() {
        EXPECT_EQ(FlashLuaString("fQuery():size()"), "0");
        EXPECT_EQ(fquery::currentObject, nullptr);
        EXPECT_TRUE(LuaLockIsFree());
        EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
        EXPECT_EQ(lua_gettop(L), top);
    }

    lua_State* L = nullptr;
    int top = 0;
    LiveSprite* a = nullptr;
    LiveSprite* b = nullptr;
};

const char* const kGoneEvent = "the event is gone (it lives only while it is sent)";

TEST_F(LuaErrorsInNativeFrames, AFinalizerErrorAtAHandlerCallsArgumentsEndsTheDelivery) {
    // The first handler keeps its event and arms the collector; the error is meant
    // to come while the second handler's arguments are pushed, before its call.
    RunFlashLua(
        "sel = fQuery(a)\n"
        "sel:bind('zap', function(o, ev) kept = ev; first = true; armFinalizerError(gap) end)\n"
        "sel:bind('zap', function(o, ev) second = true end)\n"
        "send = function() sel:send('zap') end");
    // The script's call that catches the error: a pcall, or a coroutine's resume,
    // whose state then is the one the handlers run in.
    const char* const calls[] = {
        "ok, message = pcall(send)",
        "ok, message = coroutine.resume(coroutine.create(send))",
        "ok, message = pcall(coroutine.wrap(send))",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        int hits = 0;
        for (int gap = 0; gap <= 96; gap += 2) {
            SCOPED_TRACE("gap " + std::to_string(gap));
            testsupport::ReportRecorder reports;
            RunFlashLua("gap = " + std::to_string(gap) +
                        "\nkept, first, second, ok = nil, false, false, 'not run'\n" + call +
                        "\ndisarmFinalizerError()");
            const std::string ok = FlashLuaString("ok");
            EXPECT_NE(ok, "not run");
            const bool failed = ok == "false";
            if (failed) {
                EXPECT_NE(FlashLuaString("message").find("gc boom"), std::string::npos)
                    << FlashLuaString("message");
            }
            // Between the two handlers: no handler's own protected call caught it.
            if (failed && FlashLuaString("first") == "true" &&
                FlashLuaString("second") == "false" && reports.Count() == 0) {
                ++hits;
            }
            ExpectFramesEnded();
            EXPECT_EQ(FlashLuaString("select(2, pcall(function() return kept.type end))"),
                      kGoneEvent);
            EXPECT_EQ(FlashLuaString("select(2, pcall(function() kept:stopPropagation() end))"),
                      std::string("stopPropagation: ") + kGoneEvent);
        }
        EXPECT_GT(hits, 0);
    }
    RunFlashLua("send = nil");
}

TEST_F(LuaErrorsInNativeFrames, AFinalizerErrorAtAnElementOfApplyRestoresTheCurrentObject) {
    RunFlashLua(
        "sel = fQuery(a):add(b)\n"
        "function mark(o)\n"
        "  seen[#seen + 1] = o:getName()\n"
        "  if #seen == 1 then armFinalizerError(gap) end\n"
        "end");
    int hits = 0;
    for (int gap = 0; gap <= 96; gap += 2) {
        SCOPED_TRACE("gap " + std::to_string(gap));
        testsupport::ReportRecorder reports;
        RunFlashLua("gap = " + std::to_string(gap) +
                    "\nseen = {}\n"
                    "ok, message = pcall(function() sel:apply(mark) end)\n"
                    "disarmFinalizerError()");
        const bool failed = FlashLuaString("ok") == "false";
        if (failed) {
            EXPECT_NE(FlashLuaString("message").find("gc boom"), std::string::npos)
                << FlashLuaString("message");
        }
        // The error came with the second element, before the callback ran for it.
        if (failed && FlashLuaString("#seen") == "1" && reports.Count() == 0) {
            ++hits;
        }
        ExpectFramesEnded();
    }
    RunFlashLua("mark = nil");
    EXPECT_GT(hits, 0);
}

TEST_F(LuaErrorsInNativeFrames, AFinalizerErrorAtAResultOrAConstructorLeaksNothing) {
    struct Case {
        const char* what;
        const char* call;
    };
    const Case cases[] = {
        {"a counted display object", "CreateFlashSprite()"},
        {"a selection", "fQuery(a)"},
        {"a constructor with a string", "TouchEvent(longType, 1, 2, 3)"},
        {"a constructor", "IPoint(1, 2)"},
        // Longer than a string kept inside its own object.
        {"a string property", "value.type"},
    };
    RunFlashLua(
        "longType = string.rep('longType', 5)\n"
        "value = TouchEvent(longType, 1, 2, 3)");
    CleanupAllCleanables();
    const size_t objects = FlashMarkSweep::getObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int failures = 0;
        for (int i = 0; i < 20; ++i) {
            RunFlashLua(std::string("made = function() return ") + c.call +
                        " end\n"
                        "armFinalizerError(0)\n"
                        "ok, message = pcall(made)\n"
                        "disarmFinalizerError()");
            if (FlashLuaString("ok") == "false") {
                ++failures;
                EXPECT_NE(FlashLuaString("message").find("gc boom"), std::string::npos)
                    << FlashLuaString("message");
            }
            ExpectFramesEnded();
        }
        EXPECT_GT(failures, 0);
    }
    // Every sprite made went with its failed call's frames: the collection frees
    // them all.
    RunFlashLua("made, value, message, longType = nil");
    CleanupAllCleanables();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), objects);
}

TEST_F(LuaErrorsInNativeFrames, AHandlerLetGoWhileItsTableCannotBeReadIsReportedAndFreed) {
    // The last use of a handler goes in a destructor: the handler table's entries
    // are cleared there, and a global lookup that raises must not leave it.
    RunFlashLua(
        "handler = function() end\n"
        "fQuery(a):bind('zap', handler)\n"
        "savedHandlers, fquery_handlers = fquery_handlers, nil\n"
        "setmetatable(_G, {__index = function(t, k)\n"
        "  if k == 'fquery_handlers' then error('guarded globals') end\n"
        "end})");
    ASSERT_EQ(fquery_lua::handlerRecords().size(), 1u);
    {
        testsupport::ReportRecorder reports;
        RunFlashLua("ok = pcall(function() fQuery(a):unbindAll() end)");
        EXPECT_EQ(FlashLuaString("ok"), "true");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_NE(reports.Last().message.find("guarded globals"), std::string::npos)
            << reports.Last().message;
    }
    EXPECT_TRUE(fquery_lua::handlerRecords().empty());
    ExpectFramesEnded();
    RunFlashLua(
        "setmetatable(_G, nil)\n"
        "fquery_handlers, savedHandlers = savedHandlers, nil\n"
        "fquery_handlers[fquery_handlers[handler]] = nil\n"
        "fquery_handlers[handler], handler = nil, nil");
}

TEST_F(LuaErrorsInNativeFrames, NativeWorkOnTheMainStateRaisesInTheRunningCoroutine) {
    // Native code that keeps its Lua values in the main state works there also when
    // a script's coroutine calls it; what it raises reaches that coroutine's resume,
    // and the main state, which Lua is not running, goes on.
    struct Case {
        const char* what;
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"a script thread made while the collector runs a raising finalizer",
         "local f = function() end\n"
         "armFinalizerError(0)\n"
         "SpawnLuaThread(f)",
         "gc boom"},
        {"a handler bound while the globals refuse the handler table",
         "savedHandlers, fquery_handlers = fquery_handlers, nil\n"
         "setmetatable(_G, {__index = function(t, k)\n"
         "  if k == 'fquery_handlers' then error('guarded globals') end\n"
         "end})\n"
         "fQuery(a):bind('zap', function() end)",
         "guarded globals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFlashLua(std::string("ok, message = 'not run'\n"
                                "ok, message = coroutine.resume(coroutine.create(function()\n") +
                    c.body +
                    "\nend))\n"
                    "disarmFinalizerError()\n"
                    "if savedHandlers then\n"
                    "  setmetatable(_G, nil)\n"
                    "  fquery_handlers, savedHandlers = savedHandlers, nil\n"
                    "end");
        EXPECT_EQ(FlashLuaString("ok"), "false");
        EXPECT_NE(FlashLuaString("message").find(c.message), std::string::npos)
            << FlashLuaString("message");
        ExpectFramesEnded();
    }
    EXPECT_TRUE(fquery_lua::handlerRecords().empty());
}

TEST_F(LuaErrorsInNativeFrames, ErrorsOfTheTablesABindingReadsReachTheScriptAsRaised) {
    // Binding a handler reads the handler table in the binding's own call: with the
    // table gone and the globals' __index a table that leads to itself, Lua raises
    // "loop in gettable" right there.
    RunFlashLua(
        "local loop = {}\n"
        "setmetatable(loop, {__index = loop})\n"
        "local saved = fquery_handlers\n"
        "fquery_handlers = nil\n"
        "setmetatable(_G, {__index = loop})\n"
        "local bound, m = pcall(function() fQuery(a):bind('zap', function() end) end)\n"
        "setmetatable(_G, nil)\n"
        "fquery_handlers = saved\n"
        "ok, message = bound, type(m) == 'string' and m or type(m)");
    EXPECT_EQ(FlashLuaString("ok"), "false");
    EXPECT_NE(FlashLuaString("message").find("loop in gettable"), std::string::npos)
        << FlashLuaString("message");
    // scroller reads each option through the table's __index: the value it raises,
    // whatever it is, is the one the script gets.
    RunFlashLua(
        "local raisedValues = {{code = 1}, 'no such option', newproxy(false)}\n"
        "local same = {}\n"
        "for i, raised in ipairs(raisedValues) do\n"
        "  local options = setmetatable({}, {__index = function() error(raised, 0) end})\n"
        "  local made, e = pcall(function() fQuery(a):scroller(function() end, options) end)\n"
        "  same[i] = tostring(not made and rawequal(e, raised))\n"
        "end\n"
        "value = table.concat(same, ' ')");
    EXPECT_EQ(FlashLuaString("value"), "true true true");
    EXPECT_TRUE(fquery_lua::handlerRecords().empty());
    ExpectFramesEnded();
}

TEST_F(LuaErrorsInNativeFrames, AFinalizerErrorWhileACheckIsReportedEndsNeitherReportNorCheck) {
    // A failed check's report takes a stack trace of the running coroutine, whose
    // texts allocate; a finalizer that raises at the k-th check point of the
    // collector after the arming meets the call's own allocations or the report's.
    // The report is made, the code that failed the check goes on and lets go of what
    // it made, and later reports take their traces again.
    RunFlashLua(R"(
base = newproxy(true)
left, armed, fired = 0, false, false
getmetatable(base).__gc = function()
  if not armed then return end
  if left > 0 then left = left - 1; newproxy(base); return end
  armed, fired = false, true
  collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)
  error('gc boom', 0)
end
inCoroutine = function()
  local co = coroutine.create(function() return CreateFlashParticleEffect('ui.clip') end)
  local resumed, e = coroutine.resume(co)
  if not resumed then error(e, 0) end
end
function tryAt(k)
  left, fired, armed = k, false, true
  newproxy(base)
  collectgarbage('setpause', 0); collectgarbage('setstepmul', 0); collectgarbage('restart')
  ok, message = pcall(inCoroutine)
  armed = false
  collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)
end)");
    CleanupAllCleanables();
    const size_t objects = FlashMarkSweep::getObjectCount();
    int raisedWhileReporting = 0;
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE("check point " + std::to_string(k));
        testsupport::ReportRecorder reports;
        RunFlashLua("tryAt(" + std::to_string(k) + ")");
        if (FlashLuaString("fired") == "false") {
            EXPECT_TRUE(reports.HasMessage("Effect 'ui.clip' not found!"));
            break;  // the call has fewer check points: each of them was tried
        }
        if (FlashLuaString("ok") == "true") {
            // Raised while the check was reported: the report and the call went on.
            EXPECT_TRUE(reports.HasMessage("Effect 'ui.clip' not found!"));
            ++raisedWhileReporting;
        } else {
            // Raised in the script's own frames, before the check.
            EXPECT_EQ(FlashLuaString("message"), "gc boom");
        }
        ExpectFramesEnded();
    }
    EXPECT_GT(raisedWhileReporting, 0);
    {
        testsupport::ReportRecorder reports;
        RunFlashLua("ok = pcall(inCoroutine)");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_NE(reports.Last().text.find("Lua stack trace:"), std::string::npos)
            << reports.Last().text;
    }
    RunFlashLua("base, left, armed, fired, inCoroutine, tryAt = nil");
    Script::CollectGarbage();
    CleanupAllCleanables();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), objects);
}

TEST_F(LuaErrorsInNativeFrames, AMemoryErrorWhileAnInstanceIsCollectedStillDestroysIt) {
    // An instance's __gc looks its finalizer up and sets up its protected call, both
    // allocations, before it destroys the instance: a failed allocation there must
    // not skip the destructor, which lets go of a counted value's object. Each try
    // fails one more allocation of the collection, until one needs none.
    testsupport::FailingAllocator allocator(L);
    RunFlashLua("flash.Sprite.__finalize = function() end");
    CleanupAllCleanables();
    const size_t objects = FlashMarkSweep::getObjectCount();
    int tries = 0;
    for (bool failed = true; failed && tries < 200; ++tries) {
        SCOPED_TRACE("allocation " + std::to_string(tries));
        RunFlashLua(
            "for i = 1, 10 do local counted = CreateFlashSprite() end\n"
            "failalloc(" +
            std::to_string(tries) +
            ")\n"
            "ok, message = pcall(collectgarbage)\n"
            "value = tostring(allocfailed())\n"
            "failalloc(-1)\n"
            "collectgarbage()\n"
            "collectgarbage()");
        failed = FlashLuaString("value") == "true";
        if (failed) {
            EXPECT_EQ(FlashLuaString("ok"), "false");
            EXPECT_EQ(FlashLuaString("message"), "not enough memory");
        }
        CleanupAllCleanables();
        EXPECT_EQ(FlashMarkSweep::getObjectCount(), objects);
        ExpectFramesEnded();
    }
    EXPECT_GT(tries, 1);
    EXPECT_LT(tries, 200);
    RunFlashLua("flash.Sprite.__finalize = nil");
}

// Stand-ins for native functions of the engine that hold what native code holds
// across Lua calls (the Lua lock, the current object, a stack root, memory) when
// the error is raised: luaL_checkinteger's, or luaL_error's.
IFlashDisplayObject* heldObject = nullptr;

template <class Raise>
int HoldAndRaise(lua_State* L, Raise raise) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    fquery::CurrentObjectScope current(heldObject);
    FlashMarkSweep::StackRoot root(heldObject);
    const auto memory = std::make_unique<std::string>(100, 'm');
    raise(L);
    return 0;
}

int HoldAndCheck(lua_State* L) {
    return HoldAndRaise(L, [](lua_State* state) { luaL_checkinteger(state, 1); });
}

int HoldAndFail(lua_State* L) {
    return HoldAndRaise(L, [](lua_State* state) { luaL_error(state, "native %s", "failure"); });
}

TEST_F(LuaErrorsInNativeFrames, AnArgumentCheckOrAnErrorOfANativeFunctionEndsItsFrames) {
    heldObject = D(a);
    lua_register(L, "holdAndCheck", &HoldAndCheck);
    lua_register(L, "holdAndFail", &HoldAndFail);
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"pcall(function() holdAndCheck('x') end)",
         "[string \"\"]:1: bad argument #1 to 'holdAndCheck' (number expected, got string)"},
        {"pcall(function() holdAndFail() end)", "[string \"\"]:1: native failure"},
        // A coroutine's resume catches it as a pcall does.
        {"coroutine.resume(coroutine.create(function() holdAndFail() end))",
         "[string \"\"]:1: native failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        RunFlashLua(std::string("ok, message = ") + c.call);
        EXPECT_EQ(FlashLuaString("ok"), "false");
        EXPECT_EQ(FlashLuaString("message"), c.message);
        ExpectFramesEnded();
    }
    RunFlashLua("holdAndCheck, holdAndFail = nil");
    heldObject = nullptr;
}

}  // namespace
}  // namespace flashtest
