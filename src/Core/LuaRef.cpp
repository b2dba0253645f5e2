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

// The registry is shared by every coroutine; references are made on the main state
// so that releasing one never touches a coroutine that may be gone. While a
// coroutine runs, Script::WithMainState makes them in a protected call of the main
// state and raises a failure (no memory) again in the running coroutine, where the
// script's own protected call catches it.

LuaRef::LuaRef(const luabind::object& value) {
    if (!Script::GetMainState() || !value.is_valid()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    auto slot = std::make_shared<Slot>();
    Script::WithMainState([&value, &slot](lua_State* main) {
        value.push(main);
        slot->key = luaL_ref(main, LUA_REGISTRYINDEX);
    });
    ref_ = std::move(slot);
}

LuaRef LuaRef::FromStack(lua_State* L, int index) {
    LuaRef result;
    lua_State* const main = Script::GetMainState();
    if (!L || !main) {
        return result;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    auto slot = std::make_shared<Slot>();
    if (L == main) {
        // A value on the main state's own stack, read by code working there.
        lua_pushvalue(L, index);
        slot->key = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        Script::WithMainState([L, index, &slot](lua_State* main) {
            lua_pushvalue(L, index);
            lua_xmove(L, main, 1);
            slot->key = luaL_ref(main, LUA_REGISTRYINDEX);
        });
    }
    result.ref_ = std::move(slot);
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
    if (!Script::GetMainState()) {
        return luabind::object();
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    luabind::object result;
    // The object's own reference is made on the main state, as above.
    Script::WithMainState([this, &result](lua_State* main) {
        Push(main);
        result = luabind::object(luabind::from_stack(main, -1));
        lua_pop(main, 1);
    });
    return result;
}

bool LuaRef::IsNil() const {
    return !ref_ || ref_->key == LUA_NOREF || ref_->key == LUA_REFNIL;
}
