// The groups of the main Lua API's registration, kept in separate sources because
// every file that includes luabind is slow to compile.
#pragma once

struct lua_State;

namespace Core {
namespace luaApi {

// "Spline", "Vector3", "IRect", "FPoint", "IPoint" and "Color".
void BindValueTypes(lua_State* L);
// "ScreenImpl" and "GUIManager".
void BindScreen(lua_State* L);
// The globals "GUI" and "Screen".
void BindScreenGlobals(lua_State* L);
// "Widget" and "Layer".
void BindGui(lua_State* L);

}  // namespace luaApi
}  // namespace Core
