// The main Lua API: the engine's classes, free functions and global objects that
// every script sees, registered once at start-up right after the Lua state has
// been created and before any script runs.
//
// Main thread. Depends on the Lua core (Core/Script.h); the luabind work stays in
// the source files.
#pragma once

struct lua_State;

namespace Core {

// Registers the whole main Lua API in the global table of L: classes first, then
// the free functions, the sound system, the script-thread classes, and last the
// global objects ("GUI", "Screen", "Sound", "controlFactory", "kernel", "messageManager", "timeMachine",
// "luaThreadManager").
void RegisterMainLuaApi(lua_State* L);

}  // namespace Core
