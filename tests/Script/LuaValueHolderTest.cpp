// Core::LuaValueHolder against the real Lua state: the value lives while a holder
// or a handle taken from it does, and the live count follows the holders.
#include <gtest/gtest.h>

#include <luabind/lua_include.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaValueHolder.h"
#include "Core/Script.h"
#include "ScriptFixture.h"

namespace scripttest {
namespace {

class LuaValueHolderTest : public ScriptTest {
protected:
    // A userdata that sets the global "collected" when Lua frees it, kept in the
    // global "held".
    void MakeWatchedValue() {
        RunLua(
            "collected = false\n"
            "held = newproxy(true)\n"
            "getmetatable(held).__gc = function() collected = true end\n");
    }
    void Collect() {
        Script::CollectGarbage();
        Script::CollectGarbage();
    }
    bool Collected() { return luabind::object_cast<bool>(luabind::globals(Lua())["collected"]); }
};

TEST_F(LuaValueHolderTest, TheValueLivesWhileAHolderOrAHandleFromItDoes) {
    const int before = Core::LuaValueHolder::GetLiveCount();
    MakeWatchedValue();
    Core::LuaValueHolder::Ptr holder;
    {
        luabind::object value = luabind::globals(Lua())["held"];
        holder = Core::LuaValueHolder::create(value);
    }
    EXPECT_EQ(Core::LuaValueHolder::GetLiveCount(), before + 1);
    RunLua("held = nil");
    Collect();
    EXPECT_FALSE(Collected());

    Core::LuaValueHolder::Ptr second = holder;
    EXPECT_EQ(Core::LuaValueHolder::GetLiveCount(), before + 1);
    luabind::object handle = holder->get();
    EXPECT_EQ(luabind::type(handle), LUA_TUSERDATA);
    EXPECT_EQ(holder->get(), handle);

    // The last pointer goes: the registry reference with it; the handle still holds.
    holder.reset();
    EXPECT_EQ(Core::LuaValueHolder::GetLiveCount(), before + 1);
    second.reset();
    EXPECT_EQ(Core::LuaValueHolder::GetLiveCount(), before);
    Collect();
    EXPECT_FALSE(Collected());
    luabind::globals(Lua())["again"] = handle;
    RunLua("sameType = type(again)");
    EXPECT_EQ(GlobalString("sameType"), "userdata");
    RunLua("again = nil");
    handle = luabind::object();
    Collect();
    EXPECT_TRUE(Collected());
}

TEST_F(LuaValueHolderTest, HoldersKeepTablesAndFunctions) {
    RunLua("function twice(x) return 2 * x end\nnumbers = {7, 8}");
    Core::LuaValueHolder::Ptr function =
        Core::LuaValueHolder::create(luabind::globals(Lua())["twice"]);
    Core::LuaValueHolder::Ptr table =
        Core::LuaValueHolder::create(luabind::globals(Lua())["numbers"]);
    RunLua("twice = nil\nnumbers = nil");
    Collect();
    const int result = luabind::call_function<int>(function->get(), 21);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(luabind::object_cast<int>(table->get()[2]), 8);
}

}  // namespace
}  // namespace scripttest
