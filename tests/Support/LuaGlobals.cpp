#include "Support/LuaGlobals.h"

#include <luabind/luabind.hpp>
// The engine hands Lua threads to Lua as shared pointers through this converter;
// every file that converts them must see it, or two layouts of one converter meet.
#include <luabind/shared_ptr_converter.hpp>

#include "Core/LuaThread.h"

namespace testsupport {

boost::shared_ptr<LuaThread> GlobalLuaThread(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    luabind::object global(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return luabind::object_cast<boost::shared_ptr<LuaThread>>(global);
}

}  // namespace testsupport
