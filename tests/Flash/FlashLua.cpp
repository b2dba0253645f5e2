/*
 * Gives the tests the engine's main Lua state with the main API and then the display-list bindings
 * registered, plus helpers to run code, read a value back as text and set display objects as
 * globals. Each API is registered only when its global (GUI, flash) is still nil, so repeated
 * calls, or a fixture that registered the main API first, add nothing twice. Every touch of the
 * state happens under Script's recursive Lua lock.
 */
#include "FlashLua.h"

#include <mutex>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaApi.h"
#include "Core/Script.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/lua/FlashStageWidgetLua.h"

namespace flashtest {

namespace {

bool FlashLuaGlobalIsSet(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    // A nil global counts as unset; any other value, even false, counts as set.
    const bool set = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return set;
}

}  // namespace

lua_State* FlashLuaState() {
    // Init must come before GetMainState so that a main state exists to return.
    Script::Init();
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // The main API goes first, then the display list's, in the order start-up uses.
    if (!FlashLuaGlobalIsSet(L, "GUI")) {
        Core::RegisterMainLuaApi(L);
    }
    if (!FlashLuaGlobalIsSet(L, "flash")) {
        BindFlashStageWidget(L);
    }
    return L;
}

void RunFlashLua(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    Script::DoString(code);
}

std::string FlashLuaString(const std::string& expression) {
    // tostring turns any value, nil included, into a string, which is parked in a scratch global
    // for the C side to read.
    RunFlashLua("flashTestValue = tostring(" + expression + ")");
    lua_State* L = FlashLuaState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "flashTestValue");
    size_t length = 0;
    // Reading with the length keeps embedded NUL bytes; a null pointer gives an empty string.
    const char* s = lua_tolstring(L, -1, &length);
    const std::string value = s != nullptr ? std::string(s, length) : std::string();
    lua_pop(L, 1);
    // The scratch global is reset to nil so that a later call never reads a stale value.
    lua_pushnil(L);
    lua_setglobal(L, "flashTestValue");
    return value;
}

void SetFlashLuaGlobal(const char* name, IFlashDisplayObject* object) {
    lua_State* L = FlashLuaState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    // luabind converts the pointer; a null object becomes nil.
    luabind::globals(L)[name] = object;
}

}  // namespace flashtest
