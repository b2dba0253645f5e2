// LuaStackGuard: sets the current Lua state's stack back to where it was when the
// guard was made, as the scope is left (also by an exception). With the check
// flag set, a stack left higher or lower is a failed check first.
// The guard keeps the state it read, so the top is set back on that state even
// when a script thread was resumed meanwhile; without a Lua state it does
// nothing.
// Main thread, under the Lua lock. Depends on Lua and the checks.
#pragma once

#include <lua.hpp>

#include "Core/Script.h"
#include "Utils/Checks.h"

class LuaStackGuard {
public:
    explicit LuaStackGuard(bool check = false)
        : _check(check),
          _state(Script::GetCurrentState()),
          _old_top(_state != nullptr ? lua_gettop(_state) : 0) {}

    ~LuaStackGuard() {
        if (_state == nullptr) {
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
};
