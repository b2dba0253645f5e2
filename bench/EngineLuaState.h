// The engine's Lua state for the benchmarks that run scripts: the main Lua API and
// the display list's, registered as start-up registers them, once per process.
// Depends on the scripting core and the display list's Lua API.
#pragma once

#include <mutex>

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

}  // namespace benchside
