// Internal to the scripting core: the text of Lua values and of stack frames'
// locals, shared by the stack trace, the text of script threads and that of variable
// sets, and the text state those texts are made on.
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
#include <mutex>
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

// Makes the texts made in its lifetime one text work with those made in any text
// work around it: a report, the text of one value, a native text of a value (a
// variable set's, a message's, a script thread's). The outermost one sets the budget
// that all of them share: its steps of counting entries left out, its calls of
// values' __tostring (kTostringCallLimit), and the tables met, each walked once.
// Holds the global Lua lock for its lifetime.
class TextWorkScope {
public:
    TextWorkScope();
    ~TextWorkScope();
    TextWorkScope(const TextWorkScope&) = delete;
    TextWorkScope& operator=(const TextWorkScope&) = delete;

private:
    std::lock_guard<std::recursive_mutex> lock_;
};

// Runs work on the text state inside a protected call of its own, with the text
// state as the current state, as one text work (TextWorkScope); a Lua error or a C++
// exception raised in it ends the work and goes no further. Under the global Lua
// lock. Nothing happens before the text state exists.
void RunTextWork(LuaWork work);

// The state a report describes: the current state, or, while the text state itself
// is current (a check failed inside text work), the state that was current when
// the outermost text work began.
lua_State* ReportedState();

// The state on which value texts are computed: the current state when it can run
// code, else the main state (a coroutine that failed cannot call tostring).
lua_State* WorkState();

// What is left of a room once used bytes of it are taken: nothing when they take it
// all.
constexpr size_t RoomLeft(size_t room, size_t used) {
    return room > used ? room - used : 0;
}

// Room kept for the line that says what a text left out ("… at least 100,000 more
// entries", "… 980 more frames"): the longest such line fits.
constexpr size_t kLeftOutRoom = 64;

// An entry of a table or a variable set made in less room than this must fit whole,
// or it is left out: cut, it would show little more than the line that says so.
constexpr size_t kEntryRoom = 64;

// Tells whether a bound left something out of the texts made in its lifetime: bytes of
// a string, entries of a table or a variable set, and the same inside the texts of
// the values they hold, the native text that a value's __tostring gives included.
// Texts that a __tostring makes besides the one it gives (and drops, or takes only a
// part of) are not watched: the count is set back when the call ends (TostringCall
// in ScriptText.cpp). Known from the cuts as they are made (NoteCut), never from what
// a text holds: a string may hold the mark of a cut itself. Under the Lua lock, as
// every text here.
class CutWatch {
public:
    CutWatch();
    bool Cut() const;

private:
    size_t start_;
};

// Notes for the watches (CutWatch) that a bound left something out of the text being
// made. Called wherever a value's text is cut.
void NoteCut();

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

// How a text shows the lines of the bytes it holds: each line after the first
// indented by two blanks, as a trace lays out a value's text (ValueText); or as they
// are, as a variable set's and a message's texts show strings (TostringText).
enum class Lines { Indented, AsTheyAre };

// The bytes s between open and close, their lines laid out as `lines` says, in its
// room: cut, with the line that says how many bytes of s were left out, when they do
// not fit (a cut noted, NoteCut). The work grows with the room only. Under the Lua
// lock.
std::string BytesText(const char* s, size_t length, const TextRoom& room, Lines lines,
                      const char* open, const char* close);

// The text of the value at a stack index of the text state W (see ValueToString),
// in its room: a string or a value's tostring cut with the count of bytes left out,
// a table with the count of entries left out. A table met before in the same text
// work shows as "{...}" and is not walked again. A value's __tostring is called
// while the text work's calls last (MayCallTostring in ScriptText.cpp); past them
// the value shows as it would without one ("userdata: 0x…").
std::string ValueText(lua_State* W, int index, const TextRoom& room);

// The text that the base library's tostring gives the value at a stack index of the
// text state W, in its room, its lines as they are: a string as it is, a number as Lua
// writes it, "table: 0x…", a value with __tostring through it; cut with the count of
// bytes left out. A value's __tostring is called while the text work's calls last
// (MayCallTostring in ScriptText.cpp); past them the value shows as it would without
// one. A __tostring that fails, or gives no string or number, gives an empty text.
std::string TostringText(lua_State* W, int index, const TextRoom& room);

// The text of the value that push puts on top of the text state, made in room bytes
// inside text work (RunTextWork): as ValueText makes it (PushedValueText, a value's
// text on its own, ValueToString), or as TostringText makes it (PushedTostringText,
// for the native texts of the Lua values that native objects hold: a variable set's).
std::string PushedValueText(LuaWork push, size_t room);
std::string PushedTostringText(LuaWork push, size_t room);

// A text and what it took of its room: its bytes, and the share of each value it
// looked at and left out.
struct SpentText {
    std::string text;
    size_t spent = 0;
};

// The locals of one activation record of L, one "  > name = value" line each (a
// value's further lines indented alike), in at most room bytes: each value's text
// at most kValueTextLimit, names cut to the room left, and the locals past the room
// counted in a last line. A local whose text is empty or fails is left out but
// spends the room of its line, so that every local looked at counts. Their texts
// are made on the text state W.
SpentText LocalsText(lua_State* L, lua_Debug* ar, lua_State* W, size_t room);

// True while the object is being turned into text further up the stack; the guard
// marks it for its lifetime, under the Lua lock (which the text work holds
// throughout). Keeps self-containing native values finite (a script thread whose
// local table holds it, a variable set that holds its own value).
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
