// The engine's Lua state for the display list's Lua tests: the main Lua API and
// then the display list's API, registered in the order start-up registers them.
#pragma once

#include <string>

struct lua_State;
class IFlashDisplayObject;

namespace flashtest {

// The state, its APIs registered once per process (another fixture may have
// registered the main API already).
lua_State* FlashLuaState();

// Runs code under the Lua lock; errors are reported as the engine reports them.
void RunFlashLua(const std::string& code);
// tostring of the expression's value.
std::string FlashLuaString(const std::string& expression);
// Sets the Lua global to the display object (nil for null).
void SetFlashLuaGlobal(const char* name, IFlashDisplayObject* object);

}  // namespace flashtest
