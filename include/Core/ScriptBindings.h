// Lua registration of the scripting core's classes, functions and globals:
// messages, variable sets, the message manager, time machines and script threads.
// The application's Lua API registration calls these in its order.
//
// Depends on the Lua core; the luabind work stays in the source file.
#pragma once

struct lua_State;

namespace Script {

// The classes "Message" and "VariableSet".
void BindMessages(lua_State* L);
// The classes "MessageManager" and "TimeMachine".
void BindMessageManagerAndTimeMachine(lua_State* L);
// The class "LuaThreadManager", the functions "RunLuaThread", "SpawnLuaThread" and
// "Thread", the class "LuaThread", then "Include".
void BindThreads(lua_State* L);
// The globals "messageManager", "timeMachine" and "luaThreadManager".
void BindScriptGlobals(lua_State* L);

}  // namespace Script
