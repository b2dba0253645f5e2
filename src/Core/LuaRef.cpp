// Registry references of the main Lua state behind LuaRef.
#include "Core/LuaRef.h"

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Script.h"

struct LuaRef::Slot {
    int key = LUA_NOREF;
    ~Slot() {
        lua_State* main = Script::GetMainState();
        if (main && key != LUA_NOREF && key != LUA_REFNIL) {
            std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
            luaL_unref(main, LUA_REGISTRYINDEX, key);
        }
    }
};

LuaRef::LuaRef(const luabind::object& value) {
    lua_State* main = Script::GetMainState();
    if (!main || !value.is_valid()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    value.push(main);
    *this = FromStack(main, -1);
    lua_pop(main, 1);
}

LuaRef LuaRef::FromStack(lua_State* L, int index) {
    LuaRef result;
    lua_State* main = Script::GetMainState();
    if (!L || !main) {
        return result;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // The registry is shared by every coroutine; the reference is made on the main
    // state so that releasing it never touches a coroutine that may be gone.
    lua_pushvalue(L, index);
    if (L != main) {
        lua_xmove(L, main, 1);
    }
    result.ref_ = std::make_shared<Slot>();
    result.ref_->key = luaL_ref(main, LUA_REGISTRYINDEX);
    return result;
}

void LuaRef::Push(lua_State* L) const {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    if (!ref_ || ref_->key == LUA_NOREF || ref_->key == LUA_REFNIL) {
        lua_pushnil(L);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->key);
    }
}

luabind::object LuaRef::ToObject() const {
    lua_State* main = Script::GetMainState();
    if (!main) {
        return luabind::object();
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    Push(main);
    luabind::object result(luabind::from_stack(main, -1));
    lua_pop(main, 1);
    return result;
}

bool LuaRef::IsNil() const {
    return !ref_ || ref_->key == LUA_NOREF || ref_->key == LUA_REFNIL;
}
