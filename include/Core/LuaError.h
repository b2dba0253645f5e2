// A Lua error in C++ frames. The engine links Lua's C++ build (liblua5.1-c++), in
// which every Lua error is a C++ exception: lua_error and luaL_error, a failed
// luaL_check*, a runtime error, an out-of-memory error, and the error of a
// finalizer that a collection step runs at whatever allocation started it. It
// unwinds every C++ frame between the raise and the protected call that catches it
// (lua_pcall, lua_cpcall, lua_resume; a script's pcall), and their destructors run
// as for any exception: locks are released, scopes restored, held objects let go.
// The error's message reaches that protected call as Lua left it.
//
// What keeps that so:
// - Nothing swallows or renames a Lua error. A catch-all around code that may call
//   Lua lets it pass first: `catch (Core::LuaError) { throw; }` before
//   `catch (...)`. luabind's own catch-all does the same (its patch in
//   cmake/luabind/).
// - While an exception unwinds, nothing sets a Lua stack's top: the message lies on
//   top of the stack of the frame that raised it, which may be deeper than the C++
//   frame being left, and the protected call that catches the error sets the top
//   back itself. LuaStackGuard and luabind's stack_pop stand aside then; a C++
//   exception becomes a Lua error where a bound function returns to Lua, and code
//   that catches one and goes on with the stack sets its own top back.
// - Nothing that must not throw raises a Lua error, since an exception leaving a
//   destructor or a noexcept function ends the program. Lua work that a destructor
//   reaches is raw (no metamethod, no allocation) or runs inside lua_cpcall.
// - No C++ exception reaches Lua's own catch (lua_pcall, lua_cpcall, lua_resume,
//   a script's pcall): it would take any exception for an error of its own and
//   answer status -1 with no message. luabind's bound functions turn theirs into Lua
//   errors; a lua_CFunction of the engine's own is pushed as Core::LuaFunction<f>,
//   which does the same: the exception becomes a Lua error with its text.
// - Native code that calls into Lua outside every script's call (the frame,
//   start-up, shut-down) does all its Lua work inside a protected call, the lookup
//   and the pushes included (Script::CallProtected, Script::EnterLua): its error is
//   reported as a script error and the frame goes on. The script functions it calls
//   run through Script::PcallReported, so that every error is reported once, with
//   the raising frames. Reports and the texts of Lua values never raise (they work in
//   a protected call of their own).
//
// The panic function is left only where no protected call can be made at all (no
// room on the stack to set one up): it reports the error before Lua ends the process.
#pragma once

#include <exception>

#include <lua.hpp>

// Lua's own record of a protected call, thrown by address as the error: the
// definition of ldo.c in Lua's C++ build (where luai_jmpbuf is an int), repeated so
// that the pointer can be caught by its type.
struct lua_longjmp {
    struct lua_longjmp* previous;
    luai_jmpbuf b;
    volatile int status;
};

namespace Core {

// The exception a Lua error is: catch it by value and rethrow it.
using LuaError = lua_longjmp*;

// Calls function in L, with a C++ exception that leaves it turned into a Lua error
// with its text ("unknown C++ exception" for one that is no std::exception); a Lua
// error passes unchanged.
inline int CallAsLuaFunction(lua_CFunction function, lua_State* L) {
    try {
        return function(L);
    } catch (LuaError) {
        throw;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        lua_pushliteral(L, "unknown C++ exception");
    }
    return lua_error(L);
}

// Function as Lua calls it (CallAsLuaFunction). Push this, not the function itself.
template <lua_CFunction Function>
int LuaFunction(lua_State* L) {
    return CallAsLuaFunction(Function, L);
}

}  // namespace Core
