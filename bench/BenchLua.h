// Lua for the benchmarks that run scripts: the engine's Lua state, with the main
// Lua API and the display list's registered as start-up registers them, once per
// process; and running code in a state with its error kept for the benchmark's
// message.
// Depends on the scripting core and the display list's Lua API.
#pragma once

#include <mutex>
#include <string>

#include <lua.hpp>

#include "Core/LuaApi.h"
#include "Core/Script.h"
#include "Flash/lua/FlashStageWidgetLua.h"

namespace benchside {

inline lua_State* EngineLuaState() {
    Script::Init();
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "flash");
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        Core::RegisterMainLuaApi(L);
        BindFlashStageWidget(L);
    }
    return L;
}

// True for a call's status 0; otherwise moves the error message from L to error.
inline bool Succeeded(lua_State* L, int status, std::string& error) {
    if (status == 0) {
        return true;
    }
    const char* message = lua_tostring(L, -1);
    error = message != nullptr ? message : "(no message)";
    lua_pop(L, 1);
    return false;
}

// Runs code in L (false and the message in error if it fails).
inline bool RunLua(lua_State* L, const char* code, std::string& error) {
    int status = luaL_loadstring(L, code);
    if (status == 0) {
        status = lua_pcall(L, 0, 0, 0);
    }
    return Succeeded(L, status, error);
}

}  // namespace benchside
