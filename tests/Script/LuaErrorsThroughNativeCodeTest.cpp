// Lua errors that pass through native code reach the protected call that catches
// them with their own message: raised by a bound function, by a metamethod while a
// binding reads a table, or deeper than a stack guard's call. Lua work run through
// Script::RunProtected reports its error and raises nothing.
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaStackGuard.h"
#include "Core/Script.h"
#include "ScriptFixture.h"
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

TEST_F(LuaErrorsThroughNativeCode, LuaErrorsPassThroughNativeFramesUnchanged) {
    lua_State* L = Lua();
    luabind::module(L, "native")[luabind::def("raiseInBinding", &RaiseInBinding),
                                 luabind::def("readField", &ReadField)];
    lua_register(L, "callGuarded", &CallGuarded);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunLua(std::string("ok, message = pcall(function() ") + c.call +
               " end)\nok = tostring(ok)");
        EXPECT_EQ(GlobalString("ok"), "false");
        EXPECT_EQ(GlobalString("message"), c.message);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    RunLua("native, callGuarded, ok, message = nil");
}

int RaiseInProtectedWork(lua_State* L) {
    *static_cast<int*>(lua_touserdata(L, 1)) += 1;
    lua_pushstring(L, "pushed before the error");
    return luaL_error(L, "protected work failed");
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
    {
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(Script::RunProtected(L, &RaiseInProtectedWork, &runs));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_EQ(reports.Last().message, "protected work failed");
    }
    EXPECT_TRUE(Script::RunProtected(L, &ProtectedWorkDone, &runs));
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
}

}  // namespace
}  // namespace scripttest
