// LuaStackGuard: sets a Lua state's stack back to where it was when the guard was
// made, as the scope is left. With the check flag set, a stack left higher or
// lower is a failed check first.
// The guard keeps the state it was given or read (the current state by default),
// so the top is set back on that state even when a script thread was resumed
// meanwhile; without a Lua state it does nothing.
// An exception thrown in the guard's scope while the state runs a call (native
// code that Lua called) passes the guard untouched: a Lua error's message lies on
// top of the stack of the call that raised it, which may be the guard's own call
// ("loop in gettable", "stack overflow") or a deeper one, and the protected call
// that catches it sets the top back itself (Core/LuaError.h); a C++ exception there
// is caught by the binding, which raises it as a Lua error, or by native code that
// sets its own top back. Outside every call no protected call can catch a Lua
// error, so an exception there is a C++ one, and the guard sets the top back.
// Main thread, under the Lua lock. Depends on Lua and the checks.
#pragma once

#include <exception>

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
          _call(_state != nullptr ? Script::RunningCall(_state) : 0),
          _exceptions(std::uncaught_exceptions()) {}

    ~LuaStackGuard() {
        if (_state == nullptr) {
            return;
        }
        if (_call != 0 && std::uncaught_exceptions() > _exceptions) {
            return;  // an exception from the scope unwinds towards a call that sets the top
        }
        if (Script::RunningCall(_state) != _call) {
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
    bool _check;
    lua_State* _state;
    int _old_top;
    int _call;
    int _exceptions;
};
