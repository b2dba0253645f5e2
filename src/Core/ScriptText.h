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

#include <cstddef>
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

// Room kept for the line that says what a text left out ("… at least 100,000 more
// entries", "… 980 more frames"): the longest such line fits.
constexpr size_t kLeftOutRoom = 64;

// Where a text ends up and how much of it may be there: at most `limit` bytes, where
// the texts around it put `indent` bytes after each of its newlines and `turn` bytes
// more once it has a newline at all (they then turn to more than one line).
struct TextRoom {
    size_t limit = 0;
    size_t indent = 0;
    size_t turn = 0;

    // What the text takes there.
    size_t Cost(const std::string& text) const;
};

// The text of the value at a stack index of the text state W (see ValueToString),
// in its room: a string or a value's tostring cut with the count of bytes left out,
// a table with the count of entries left out.
std::string ValueText(lua_State* W, int index, const TextRoom& room);

// The locals of one activation record of L, one "  > name = value" line each (a
// value's further lines indented alike), in about room bytes: each value's text at
// most kValueTextLimit, and the locals past the room counted in a last line. Their
// texts are made on the text state W.
std::string LocalsText(lua_State* L, lua_Debug* ar, lua_State* W, size_t room);

// True while the object is being turned into text further up the stack; the guard
// marks it for its lifetime, under the Lua lock (which the text work holds
// throughout). Keeps self-containing values finite.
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
