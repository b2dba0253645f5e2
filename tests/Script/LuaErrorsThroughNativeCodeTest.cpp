// Lua errors that pass through native code reach the protected call that catches
// them with their own message: raised by a bound function, by a metamethod while a
// binding reads a table, deeper than a stack guard's call or by Lua in the guard's
// own call. Lua work run through Script::RunProtected reports its error, a memory
// error too, and raises nothing.
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaStackGuard.h"
#include "Core/Script.h"
#include "ScriptFixture.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

using LuaErrorsThroughNativeCode = ScriptTest;

void RaiseInBinding(lua_State* L) {
    luaL_error(L, "raised in a binding");
}

int ReadField(const luabind::object& table) {
    return luabind::object_cast<int>(table["n"]);
}

// Calls its argument unprotected, under a guard of its own call.
int CallGuarded(lua_State* L) {
    LuaStackGuard guard(L, false);
    lua_pushstring(L, "left by the guarded call");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

// Reads field "x" of its argument in its own call, under a guard of that call.
int ReadGuarded(lua_State* L) {
    LuaStackGuard guard(L, false);
    lua_pushstring(L, "left by the guarded call");
    lua_getfield(L, 1, "x");
    return 0;
}

TEST_F(LuaErrorsThroughNativeCode, LuaErrorsPassThroughNativeFramesUnchanged) {
    lua_State* L = Lua();
    luabind::module(L, "native")[luabind::def("raiseInBinding", &RaiseInBinding),
                                 luabind::def("readField", &ReadField)];
    lua_register(L, "callGuarded", &CallGuarded);
    lua_register(L, "readGuarded", &ReadGuarded);
    struct Case {
        const char* what;
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        // luabind's catch-all lets Lua's own error through.
        {"raised by a binding", "native.raiseInBinding()", "[string \"\"]:1: raised in a binding"},
        // The value luabind read stays on the stack until the error is caught.
        {"raised by a metamethod a binding runs",
         "native.readField(setmetatable({}, {__index = function() error('no field') end}))",
         "[string \"\"]:1: no field"},
        {"raised deeper than a guard's call", "callGuarded(function() error('deep') end)",
         "[string \"\"]:1: deep"},
        // Lua's own error in the guard's call: its message lies where the guard would
        // set the top back.
        {"raised by Lua in a guard's own call",
         "local t = {}; setmetatable(t, {__index = t}); readGuarded(t)", "loop in gettable"},
        {"raised by a metamethod in a guard's own call",
         "readGuarded(setmetatable({}, {__index = function() error('guarded field', 0) end}))",
         "guarded field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunLua(std::string("ok, message = pcall(function() ") + c.call +
               " end)\nok = tostring(ok)");
        EXPECT_EQ(GlobalString("ok"), "false");
        EXPECT_EQ(GlobalString("message"), c.message);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    RunLua("native, callGuarded, readGuarded, ok, message = nil");
}

int RaiseInProtectedWork(lua_State* L) {
    *static_cast<int*>(lua_touserdata(L, 1)) += 1;
    lua_pushstring(L, "pushed before the error");
    return luaL_error(L, "protected work failed");
}

int ThrowInProtectedWork(lua_State*) {
    throw std::runtime_error("native work threw");
}

int ThrowOtherInProtectedWork(lua_State*) {
    throw 7;
}

int ProtectedWorkDone(lua_State* L) {
    *static_cast<int*>(lua_touserdata(L, 1)) += 1;
    lua_pushstring(L, "a result nobody takes");
    return 1;
}

TEST_F(LuaErrorsThroughNativeCode, ProtectedNativeWorkReportsItsErrorAndRaisesNothing) {
    lua_State* L = Lua();
    lua_pushstring(L, "below");
    int runs = 0;
    // A Lua error, and a C++ exception as the engine's Lua functions turn it into one.
    const std::pair<int (*)(lua_State*), const char*> failures[] = {
        {&RaiseInProtectedWork, "protected work failed"},
        {&ThrowInProtectedWork, "native work threw"},
        {&ThrowOtherInProtectedWork, "unknown C++ exception"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.second);
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(Script::RunProtected(L, failure.first, &runs));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_EQ(reports.Last().message, failure.second);
    }
    EXPECT_TRUE(Script::RunProtected(L, &ProtectedWorkDone, &runs));
    EXPECT_EQ(runs, 2);
    // Out of memory, at the call's set-up or in the work: no message handler runs
    // for a memory error, and it is reported all the same. Each try fails one more
    // allocation, until the call needs no more.
    testsupport::AllocationSweep sweep(L, 20);
    while (sweep.Next()) {
        SCOPED_TRACE(sweep.Name());
        testsupport::ReportRecorder reports;
        bool ran = false;
        sweep.Run([&] { ran = Script::RunProtected(L, &ProtectedWorkDone, &runs); });
        EXPECT_NE(ran, sweep.Failed());
        if (sweep.Failed()) {
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(reports.Last().message, "not enough memory");
        }
    }
    EXPECT_GT(sweep.Tries(), 1);
    EXPECT_LT(sweep.Tries(), 20);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
}

}  // namespace
}  // namespace scripttest
