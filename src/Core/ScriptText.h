// Internal to the scripting core: the text of Lua values and of stack frames'
// locals, shared by the stack trace and the text of script threads, and the text
// state those texts are made on.
//
// Texts are made while errors are reported, from wherever a check fails or Lua
// raises, so making one must not raise in turn. All their Lua work (pushing
// names, converting values, calling tostring, reading a script thread's
// environment) runs on the text state, a Lua thread kept for it, inside a
// protected call of that thread: an error there (no memory, a finalizer that
// raises at one of its allocations) cuts that text short and goes no further. The
// state being described is only read: its frames, and its locals and its own
// thread value, each pushed and moved to the text state at once.
#pragma once

#include <string>

#include "Core/Script.h"

struct lua_State;
struct lua_Debug;

namespace Script {

// Makes the text state, a thread of the main state that lives as long as it, and
// keeps the base library's tostring for the texts.
void InitTextState(lua_State* main);

// Pushes the base library's tostring as Init found it, whatever scripts have done
// to the globals since.
void PushTostring(lua_State* W);

// Runs work on the text state inside a protected call of its own, with the text
// state as the current state; a Lua error or a C++ exception raised in it ends the
// work and goes no further. Under the global Lua lock. Nothing happens before the
// text state exists.
void RunTextWork(LuaWork work);

// The state a report describes: the current state, or, while the text state itself
// is current (a check failed inside text work), the state that was current when
// the outermost text work began.
lua_State* ReportedState();

// The state on which value texts are computed: the current state when it can run
// code, else the main state (a coroutine that failed cannot call tostring).
lua_State* WorkState();

// The text of the value at a stack index of the text state W (see ValueToString).
std::string ValueText(lua_State* W, int index);

// The locals of one activation record of L, one "name = value" line each; their
// texts are made on the text state W.
std::string LocalsText(lua_State* L, lua_Debug* ar, lua_State* W);

// Inserts the prefix after every newline that is not the text's last character,
// and also in front of the text when `first` is set.
std::string IndentLines(const std::string& text, const std::string& prefix, bool first);

// True while the object is being turned into text further up this thread's stack;
// the guard marks it for its lifetime. Keeps self-containing values finite.
class TextGuard {
public:
    explicit TextGuard(const void* object);
    ~TextGuard();
    bool Repeated() const { return repeated_; }

private:
    const void* object_;
    bool repeated_;
};

}  // namespace Script
