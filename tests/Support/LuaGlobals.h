// Lua in tests: the engine's Lua state with the main Lua API, and reading globals
// (the Lua thread a script left in a global).
#pragma once

#include <boost/shared_ptr.hpp>

struct lua_State;
class LuaThread;

namespace testsupport {

// The engine's main Lua state (created when needed) with the main Lua API,
// registered once per process whichever fixture asks first.
lua_State* MainLuaWithApi();

// The Lua thread that the global of that name holds in the state (for example
// after "worker = SpawnLuaThread(f)"). Anything else in the global throws
// luabind's cast error, which fails the test.
boost::shared_ptr<LuaThread> GlobalLuaThread(lua_State* L, const char* name);

}  // namespace testsupport
