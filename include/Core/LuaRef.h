// A counted hold on one Lua value: a reference in the registry of the main Lua
// state, released when the last copy goes. Engine objects keep Lua values this
// way so that their headers need no luabind, and so that a value taken from a
// script thread's coroutine stays valid after that coroutine is gone.
//
// Depends on the Lua state of Core/Script.h; copies and releases take the global
// Lua lock.
#pragma once

#include <memory>

#include <luabind/object_fwd.hpp>

struct lua_State;

class LuaRef {
public:
    LuaRef() = default;  // holds no value (reads as nil)
    explicit LuaRef(const luabind::object& value);

    // Holds the value at a stack index of any state of the interpreter.
    static LuaRef FromStack(lua_State* L, int index);

    // Pushes the value (nil when none) onto a state of the interpreter.
    void Push(lua_State* L) const;
    luabind::object ToObject() const;

    // True when no value is held or the value is nil.
    bool IsNil() const;
    void Reset() { ref_.reset(); }

private:
    struct Slot;
    std::shared_ptr<Slot> ref_;
};
