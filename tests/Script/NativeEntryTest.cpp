// Native code that calls into Lua outside every script's call (the frame, start-up,
// shut-down) does its Lua work in a protected call of its own: a Lua error there,
// the lookups and the pushes included, is reported as a script error with its
// traceback and the caller goes on. Inside a script's call the error goes on to the
// script. The engine's own Lua functions turn C++ exceptions into Lua errors, and
// reports raise nothing, also out of memory.
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaError.h"
#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "ScriptFixture.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

using NativeEntryTest = ScriptTest;

// Globals in the usual strict style: reading one that was never set raises.
const char* const kStrictGlobals =
    "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. tostring(k), 2) "
    "end})";

TEST_F(NativeEntryTest, WorkOutsideEveryScriptCallReportsItsErrorAndTheCallerGoesOn) {
    lua_State* L = Lua();
    testsupport::FailingAllocator allocator(L);
    RunLua(kStrictGlobals);
    lua_pushstring(L, "below");
    int made = 0;
    struct Case {
        const char* what;
        std::function<void(lua_State*)> work;
        const char* message;
        bool traced;  // a message handler saw the raising frames
    };
    const Case cases[] = {
        {"a lookup that the globals refuse", [](lua_State* L) { lua_getglobal(L, "neverSet"); },
         "undefined global neverSet", true},
        {"an error of a function the work calls",
         [](lua_State* L) {
             luaL_loadstring(L, "error('called and failed', 0)");
             lua_call(L, 0, 0);
         },
         "called and failed", true},
        {"no memory for a push",
         [&allocator, &made](lua_State* L) {
             allocator.Arm(0);
             lua_pushfstring(L, "a string made once: %d", ++made);
         },
         "not enough memory", false},
    };
    // Script::EnterLua outside every script's call is the same protected call.
    const std::pair<const char*, std::function<bool(Script::LuaWork)>> entries[] = {
        {"CallProtected", [L](Script::LuaWork work) { return Script::CallProtected(L, work); }},
        {"EnterLua", [](Script::LuaWork work) { return Script::EnterLua(work); }},
    };
    for (const auto& entry : entries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(entry.first) + ": " + c.what);
            testsupport::ReportRecorder reports;
            EXPECT_FALSE(entry.second(c.work));
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(reports.Last().title, "Lua error");
            EXPECT_NE(reports.Last().message.find(c.message), std::string::npos)
                << reports.Last().message;
            const std::string& text = reports.Last().text;
            const size_t trace = text.find("Lua stack trace:");
            EXPECT_EQ(
                trace != std::string::npos && text.find("[string \"", trace) != std::string::npos,
                c.traced)
                << text;
            ASSERT_EQ(lua_gettop(L), 1);
        }
    }
    // Work that raises nothing runs to its end; a C++ exception leaves after the
    // call, with the stack as it was.
    bool ran = false;
    EXPECT_TRUE(Script::CallProtected(L, [&ran](lua_State* L) {
        lua_pushnil(L);
        ran = true;
    }));
    EXPECT_TRUE(ran);
    EXPECT_THROW(Script::CallProtected(L,
                                       [](lua_State* L) {
                                           lua_pushnil(L);
                                           throw std::runtime_error("native failure");
                                       }),
                 std::runtime_error);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
    RunLua("setmetatable(_G, nil)");
}

// A native function a script calls that enters Lua with work that raises.
int EnterAndRaise(lua_State*) {
    Script::EnterLua([](lua_State* L) { lua_getglobal(L, "neverSet"); });
    return 0;
}

TEST_F(NativeEntryTest, InsideAScriptsCallTheErrorGoesOnToTheScript) {
    lua_State* L = Lua();
    lua_register(L, "enterAndRaise", &EnterAndRaise);
    RunLua(kStrictGlobals);
    for (const char* call :
         {"ok, message = pcall(enterAndRaise)",
          "ok, message = coroutine.resume(coroutine.create(function() enterAndRaise() end))"}) {
        SCOPED_TRACE(call);
        testsupport::ReportRecorder reports;
        RunLua(std::string(call) + "\nok = tostring(ok)");
        EXPECT_EQ(reports.Count(), 0u) << reports.Last().text;
        EXPECT_EQ(GlobalString("ok"), "false");
        EXPECT_EQ(GlobalString("message"), "undefined global neverSet");
    }
    // Native work nested in native work, with no script between, is protected anew:
    // the outer work goes on after the inner error.
    testsupport::ReportRecorder reports;
    bool after = false;
    EXPECT_TRUE(Script::CallProtected(L, [&after](lua_State*) {
        EXPECT_FALSE(Script::EnterLua([](lua_State* L) { lua_getglobal(L, "neverSet"); }));
        after = true;
    }));
    EXPECT_TRUE(after);
    EXPECT_EQ(reports.Count(), 1u);
    RunLua("setmetatable(_G, nil)\nenterAndRaise, ok, message = nil");
}

int CaptureTrace(lua_State* L) {
    lua_pushstring(L, Script::GetStackTrace(L, false).c_str());
    lua_setglobal(L, "trace");
    return 0;
}

TEST_F(NativeEntryTest, TracesLeaveTheEnginesOwnProtectedCallsOut) {
    lua_State* L = Lua();
    lua_register(L, "captureTrace", &CaptureTrace);
    std::string direct = "not taken";
    Script::CallProtected(L, [&direct](lua_State* L) {
        direct = Script::GetStackTrace(L, false);
        luaL_loadstring(L, "captureTrace()");
        lua_call(L, 0, 0);
    });
    EXPECT_EQ(direct, "");
    EXPECT_EQ(GlobalString("trace"), "[C]: captureTrace\n[string \"captureTrace()\"](1): ");
    RunLua("captureTrace, trace = nil");
}

TEST_F(NativeEntryTest, ATraceMadeAtTheRaiseStartsAtTheRaisingFrame) {
    // Whoever's protected call reports the error (a code string's, a message
    // handler's, the binding library's), its message handler's own frame is not in
    // the trace: the first frame is the one that raised.
    lua_State* L = Lua();
    RunLua(
        "function failsInError(message) local kept = 'a local' error('raised', 0) end\n"
        "function failsInArithmetic() local missing return missing + 1 end");
    const boost::intrusive_ptr<MessageFunc> handler(new LuaHandlerFunc("failsInError"));
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* firstFrame;
    };
    const Case cases[] = {
        {"a code string calling error", [] { RunLua("failsInError()"); }, "[C]: error\n"},
        {"a code string's arithmetic", [] { RunLua("failsInArithmetic()"); },
         "[string \"\"](2): failsInArithmetic\n"},
        {"a lua: message handler", [&handler] { handler->Call(Message("pressed")); },
         "[C]: error\n"},
        {"a call through the binding library",
         [L] {
             lua_getglobal(L, "failsInError");
             luabind::object function(luabind::from_stack(L, -1));
             lua_pop(L, 1);
             EXPECT_THROW(luabind::call_function<void>(function), luabind::error);
         },
         "[C]: error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ReportRecorder reports;
        c.run();
        ASSERT_EQ(reports.Count(), 1u);
        const std::string text = reports.Last().text;
        const size_t trace = text.find("Lua stack trace:\n");
        ASSERT_NE(trace, std::string::npos) << text;
        EXPECT_EQ(text.substr(trace + 17, std::strlen(c.firstFrame)), c.firstFrame) << text;
    }
    RunLua("failsInError, failsInArithmetic = nil");
}

int ThrowsAStdException(lua_State*) {
    throw std::runtime_error("text of the native failure");
}

int ThrowsSomethingElse(lua_State*) {
    throw 7;
}

TEST_F(NativeEntryTest, AnEngineFunctionsCppExceptionReachesTheScriptAsALuaError) {
    lua_State* L = Lua();
    const std::pair<lua_CFunction, const char*> cases[] = {
        {&Core::LuaFunction<&ThrowsAStdException>, "text of the native failure"},
        {&Core::LuaFunction<&ThrowsSomethingElse>, "unknown C++ exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        lua_register(L, "throwing", c.first);
        RunLua("ok, message = pcall(throwing)\nok = tostring(ok)");
        EXPECT_EQ(GlobalString("ok"), "false");
        EXPECT_EQ(GlobalString("message"), c.second);
    }
    RunLua("throwing, ok, message = nil");
}

TEST_F(NativeEntryTest, AScriptThreadsErrorIsReportedWhateverAllocationFails) {
    // The report of a thread whose start value cannot be called names the thread,
    // whose text reads its local table in the main state. Each try fails one more
    // allocation of the call, the report's among them; every try ends in the script.
    lua_State* L = Lua();
    testsupport::FailingAllocator allocator(L);
    testsupport::ReportRecorder reports;
    RunLua(
        "local start = VariableSet()\n"
        "tries, done = 0, false\n"
        "for k = 0, 200 do\n"
        "  failalloc(k)\n"
        "  pcall(RunLuaThread, start)\n"
        "  local failed = allocfailed()\n"
        "  failalloc(-1)\n"
        "  tries = k\n"
        "  if not failed then break end\n"
        "end\n"
        "done = 'yes'");
    EXPECT_EQ(GlobalString("done"), "yes");
    EXPECT_GT(GlobalNumber("tries"), 10.0);
    EXPECT_LT(GlobalNumber("tries"), 200.0);
    EXPECT_GT(reports.Count(), 0u);
    RunLua("tries, done = nil");
}

}  // namespace
}  // namespace scripttest
