// The Lua error of a plain value whose object is gone, and the name of the
// running luabind function that it starts with.
#include "Core/LuaLifelineValue.h"

#include <mutex>

#include <luabind/detail/call.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/make_function.hpp>

namespace Core {

namespace {

// "<function>: <text>", or the bare text where no function name is known.
void PushLuaValueGone(lua_State* L, const LuaValueGone& gone) {
    const std::string name = RunningLuabindFunctionName(L);
    if (name.empty()) {
        lua_pushstring(L, gone.what());
    } else {
        lua_pushfstring(L, "%s: %s", name.c_str(), gone.what());
    }
}

}  // namespace

std::string RunningLuabindFunctionName(lua_State* L) {
    std::string name;
    lua_Debug running;
    if (!lua_getstack(L, 0, &running) || !lua_getinfo(L, "f", &running)) {
        return name;
    }
    if (!luabind::detail::is_luabind_function(L, -1) && lua_iscfunction(L, -1) &&
        lua_getupvalue(L, -1, 1) != nullptr) {
        lua_replace(L, -2);
    }
    if (luabind::detail::is_luabind_function(L, -1) && lua_getupvalue(L, -1, 1) != nullptr) {
        auto** function = static_cast<luabind::detail::function_object**>(lua_touserdata(L, -1));
        if (function != nullptr && *function != nullptr) {
            name = (*function)->name;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return name;
}

void RegisterLuaValueGoneError() {
    static std::once_flag registered;
    std::call_once(registered,
                   [] { luabind::register_exception_handler<LuaValueGone>(&PushLuaValueGone); });
}

}  // namespace Core
