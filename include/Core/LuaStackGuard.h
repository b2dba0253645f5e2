// LuaStackGuard: sets a Lua state's stack back to where it was when the guard was
// made, as the scope is left (also by an exception). With the check flag set, a
// stack left higher or lower is a failed check first.
// The guard keeps the state it was given or read (the current state by default),
// so the top is set back on that state even when a script thread was resumed
// meanwhile; without a Lua state it does nothing.
// A Lua error raised in a call deeper than the one the guard was made in (a
// function or finalizer that Lua ran) unwinds with its message on top of that
// call's stack, and the protected call that catches it sets the top back itself
// (Core/LuaError.h): the guard stands aside then. An error that the guard's own
// call raises would lose its message to the guard, so none is raised in a
// guard's scope.
// Main thread, under the Lua lock. Depends on Lua and the checks.
#pragma once

#include <lua.hpp>

#include "Core/Script.h"
#include "Utils/Checks.h"

class LuaStackGuard {
public:
    explicit LuaStackGuard(bool check = false) : LuaStackGuard(Script::GetCurrentState(), check) {}

    LuaStackGuard(lua_State* state, bool check)
        : _check(check),
          _state(state),
          _old_top(_state != nullptr ? lua_gettop(_state) : 0),
          _call(_state != nullptr ? RunningCall(_state) : 0) {}

    ~LuaStackGuard() {
        if (_state == nullptr || RunningCall(_state) != _call) {
            return;
        }
        const int new_top = lua_gettop(_state);
        if (_check) {
            Assert(new_top == _old_top);
        }
        lua_settop(_state, _old_top);
    }

    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    // The running call's place in the state's list of calls (0 outside any).
    static int RunningCall(lua_State* state) {
        lua_Debug call;
        return lua_getstack(state, 0, &call) != 0 ? call.i_ci : 0;
    }

    bool _check;
    lua_State* _state;
    int _old_top;
    int _call;
};
