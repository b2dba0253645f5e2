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
//
// Outside every protected call, a Lua error still goes to the panic function, which
// reports it before Lua ends the process.
#pragma once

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

}  // namespace Core
