#include "Support/LuaGlobals.h"

#include <luabind/luabind.hpp>
// The engine hands Lua threads to Lua as shared pointers through this converter;
// every file that converts them must see it, or two layouts of one converter meet.
#include <luabind/shared_ptr_converter.hpp>

#include <mutex>

#include "Core/LuaApi.h"
#include "Core/LuaThread.h"
#include "Core/Script.h"

namespace testsupport {

lua_State* MainLuaWithApi() {
    Script::Init();
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "GUI");
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        Core::RegisterMainLuaApi(L);
    }
    return L;
}

boost::shared_ptr<LuaThread> GlobalLuaThread(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    luabind::object global(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return luabind::object_cast<boost::shared_ptr<LuaThread>>(global);
}

}  // namespace testsupport
