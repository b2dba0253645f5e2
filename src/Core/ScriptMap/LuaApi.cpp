// Registration of the main Lua API, one subsystem's part after the other. The
// parts live in the LuaApi<Subsystem>.cpp files beside this one.
#include "Core/LuaApi.h"

namespace Core {

void RegisterMainLuaApi(lua_State* L) {
    luaApi::RegisterWidgetSettings(L);
    luaApi::RegisterCore(L);
    luaApi::RegisterGui(L);
    luaApi::RegisterParticles(L);
    luaApi::RegisterValueTypes(L);
    luaApi::RegisterResources(L);
    luaApi::RegisterText(L);
    luaApi::RegisterSound(L);
}

}  // namespace Core
