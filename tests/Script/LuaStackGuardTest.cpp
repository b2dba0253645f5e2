// The Lua stack guard: the stack top set back as the scope is left, a report only
// with the check flag, and the top set back when an exception passes.
#include <stdexcept>

#include <lua.hpp>

#include "Core/LuaStackGuard.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

using LuaStackGuardTest = ScriptTest;

TEST_F(LuaStackGuardTest, SetsTheTopBackAndReportsOnlyWhenChecking) {
    struct Case {
        bool check;
        int pushed;
        bool reported;
    };
    const Case cases[] = {
        {false, 0, false}, {false, 3, false}, {true, 0, false}, {true, 2, true}, {true, -1, true},
    };
    lua_State* L = Lua();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.check) + " " + std::to_string(c.pushed));
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        const int top = lua_gettop(L);
        testsupport::ReportRecorder reports;
        {
            LuaStackGuard guard(c.check);
            for (int i = 0; i < c.pushed; ++i) {
                lua_pushnil(L);
            }
            if (c.pushed < 0) {
                lua_pop(L, -c.pushed);
            }
        }
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(reports.HasMessage("new_top == _old_top"), c.reported);
        if (c.reported) {
            EXPECT_EQ(reports.Last().title, "Assersion failed");
        }
        lua_settop(L, 0);
    }
}

TEST_F(LuaStackGuardTest, SetsTheTopBackWhenAnExceptionPasses) {
    lua_State* L = Lua();
    const int top = lua_gettop(L);
    EXPECT_THROW(
        {
            LuaStackGuard guard;
            lua_pushstring(L, "left behind");
            throw std::runtime_error("passing");
        },
        std::runtime_error);
    EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
}  // namespace scripttest
