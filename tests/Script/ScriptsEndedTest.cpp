// Once the scripts have ended (the program is ending: its shutdown's last step, or
// exit()), no way of the engine into a script runs one: a code string, a call of a
// script function, a script run by name, a script thread's step, a collection (with
// its finalizers), the __tostring of a value whose text is made. Ending is for good,
// so each case runs in a child process, which writes to standard error whatever
// script ran.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include <lua.hpp>
#include <luabind/object.hpp>

#include "Core/LuaThread.h"
#include "Core/Script.h"
#include "ScriptFixture.h"

namespace scripttest {
namespace {

// Every script writes "<what> ran" to standard error. A value whose finalizer is
// pending (only a released thread held it, and the collector is at rest), a value
// with a __tostring, a function, and a thread that waits.
const char kScripts[] = R"lua(
function say(what) io.stderr:write(what .. ' ran\n') end
function called() say('a called function') end
shown = newproxy(true)
getmetatable(shown).__tostring = function() say('a __tostring') return 'shown' end
waiting = SpawnLuaThread(function()
  while true do coroutine.yield() say('a thread step') end
end)
waiting:Update(0)
local function hold()
  local holder = SpawnLuaThread(function()
    local value = newproxy(true)
    getmetatable(value).__gc = function() say('a finalizer') end
    while true do coroutine.yield() end
  end)
  holder:Update(0)
  holder:Detach()
end
hold()
-- Now only the global manager holds the thread.
collectgarbage()
)lua";

struct Entry {
    const char* what;
    std::function<void()> run;
};

TEST(ScriptsEndedDeathTest, NoWayIntoTheScriptsRunsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Entry entries[] = {
        {"a code string", [] { Script::DoString("say('a code string')"); }},
        {"a call of a script function",
         [] {
             lua_State* L = Script::GetMainState();
             std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
             const int top = lua_gettop(L);
             Script::PushErrorHandler(L);
             lua_getglobal(L, "called");
             lua_pushnumber(L, 1);
             EXPECT_EQ(Script::PcallReported(L, top + 1, 1, 2), 0);
             // Its results are nils, above the handler.
             EXPECT_EQ(lua_gettop(L), top + 3);
             EXPECT_TRUE(lua_isnil(L, -1) && lua_isnil(L, -2));
             lua_settop(L, top);
         }},
        {"a script run by name", [] { Script::RunScript("say('a script run by name')"); }},
        {"a script thread's step",
         [] {
             lua_State* L = Script::GetMainState();
             lua_getglobal(L, "waiting");
             luabind::object waiting(luabind::from_stack(L, -1));
             lua_pop(L, 1);
             luabind::object_cast<LuaThread*>(waiting)->Update(1.0f);
         }},
        {"a collection, and what the threads held",
         [] {
             GlobalLuaThreadManager().ReleaseAll();
             Script::CollectGarbage();
             // Allocations that would run collection steps.
             Script::DoString(std::string(10000, ' '));
         }},
        {"a value's text",
         [] {
             lua_State* L = Script::GetMainState();
             lua_getglobal(L, "shown");
             const std::string text =
                 Script::ValueToString(luabind::object(luabind::from_stack(L, -1)));
             lua_pop(L, 1);
             // As Lua shows a value without __tostring.
             EXPECT_EQ(text.rfind("userdata: ", 0), 0u) << text;
         }},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.what);
        EXPECT_EXIT(
            {
                Lua();
                RunLua(kScripts);
                Script::EndScripts();
                entry.run();
                // A failed expectation of the child shows in its status.
                std::exit(testing::Test::HasFailure() ? 1 : 0);
            },
            testing::ExitedWithCode(0), testing::Not(testing::HasSubstr(" ran")));
    }
}

}  // namespace
}  // namespace scripttest
