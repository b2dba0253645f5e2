// The engine's one Lua 5.1 interpreter: its creation, the global Lua lock, the
// module loader that finds scripts through the virtual file system, compiling and
// running code strings and files, running a script to completion as a script
// thread, Lua error reports and the text of the Lua call stack.
//
// Lua runs on the main thread only. The interpreter is never closed.
// Depends on the checks, the log, the virtual file system and the script threads
// (Core/LuaThread.h). Kept free of luabind headers: chunk references are
// luabind::object, which callers that use them complete with <luabind/object.hpp>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

#include <luabind/object_fwd.hpp>

#include "Utils/Checks.h"

struct lua_State;

namespace Script {

// Native work handed to the protected-call helpers below, which call it before
// they return: a reference to any callable taking the state, never a copy.
class LuaWork {
public:
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, LuaWork>::value>>
    LuaWork(F&& work)  // NOLINT: made implicitly from a lambda at every call
        : _object(const_cast<void*>(static_cast<const void*>(&work))),
          _call([](void* object, lua_State* L) {
              (*static_cast<std::remove_reference_t<F>*>(object))(L);
          }) {}

    void operator()(lua_State* L) const { _call(_object, L); }

private:
    void* _object;
    void (*_call)(void*, lua_State*);
};

// Creates the interpreter with the standard libraries, luabind and the engine's
// module loader; installs the error handler and the stack-trace provider of the
// checks. Called once at start-up on the main thread; a second call does nothing.
void Init();

// The global Lua lock: recursive, taken by every entry from the engine into Lua.
std::recursive_mutex& LuaLock();

// The main Lua state (null before Init) and the current one: the running script
// thread's coroutine while one is resumed, the main state otherwise.
lua_State* GetMainState();
lua_State* GetCurrentState();

// The running call's place in L's list of calls (lua_Debug's i_ci of level 0); 0
// while L runs no call.
int RunningCall(lua_State* L);

// Makes a state the current Lua state for its lifetime and restores the previous
// one afterwards, also when the scope is left by an exception. Script threads
// (LuaThread::Update) and scripts' own coroutines (the engine's coroutine.resume and
// coroutine.wrap) make their coroutine the current state while it runs.
class CurrentStateScope {
public:
    explicit CurrentStateScope(lua_State* state);
    ~CurrentStateScope();
    CurrentStateScope(const CurrentStateScope&) = delete;
    CurrentStateScope& operator=(const CurrentStateScope&) = delete;

private:
    lua_State* previous_;
};

// Compiles a Lua file read through the virtual file system (chunk name: the path).
// An empty object when the file is missing or does not compile (both reported).
luabind::object LoadFile(const std::string& path);
// Compiles a string of Lua code (chunk name ""); empty object on a compile error.
luabind::object LoadString(const std::string& code);
// Compiles and runs a code string; a run-time error is reported, not raised. Runs
// under the global Lua lock only when the caller holds it.
void DoString(const std::string& code);

// Runs a global function, a code string (a name with "(") or a file as a script
// thread until it and its children have finished. The thread is stepped with the
// real time elapsed between steps, so waits inside the script end.
void RunScript(const std::string& name);

// The searcher at position 2 of package.loaders: module a.b is a/b.lua.
int PackageLoader(lua_State* L);

// Lua's "Include" as a C function (registered with the main Lua API): a run-time
// error of the included file is raised in the caller.
int IncludeFromLua(lua_State* L);

// Reports the value on top of the stack as a "Lua error" with its ErrorText;
// returns 1, leaving the message as the error value. The panic function, and what
// the pcall message handler runs. Raises nothing: it allocates nothing in L, and the
// report's stack trace is made in a protected call of its own.
int ErrorHandler(lua_State* L);

// Pushes the message handler for lua_pcall without allocating: the function value
// the interpreter keeps for it since Init. It runs ErrorHandler, and the trace of
// its report starts below its own frame, at the frame that raised.
void PushErrorHandler(lua_State* L);

// lua_pcall of the function below the nargs arguments on top of L, with the message
// handler at index handler (pushed by PushErrorHandler before the function), so that
// every error of the call is reported once: a runtime error at the raise, with the
// raising frames and their locals; a memory error or an error while handling one
// (which run no handler) once the call has ended. Answers lua_pcall's status; on
// failure the error value is left on top. The handler stays where it is. Once the
// scripts have ended (EndScripts) the function is not called: it and its arguments
// are popped, nresults nils pushed in place of its results, and the answer is 0.
int PcallReported(lua_State* L, int handler, int nargs, int nresults);

// The text a report gives the error value at index of L: the string or number as
// Lua's tostring gives it, else "error object is a <type> value". A string is cut to
// limit bytes, with the count of bytes left out. Allocates nothing in L.
std::string ErrorText(lua_State* L, int index, size_t limit = Checks::kMessageLimit);

// A log line that goes with the report of the error value at index of L: head, then
// the value's ErrorText cut to what the line's bound (Checks::kMessageLimit) leaves
// after head, so that the line is made within its bound and the log keeps its count
// of the bytes left out. Allocates nothing in L.
std::string ErrorLine(const std::string& head, lua_State* L, int index);

// Logs a non-empty text at ERROR, then reports the error on top of the stack.
void ReportLuaError(lua_State* L, const std::string& text);

// The text of the string or number at index of L, as Lua's tostring gives it, made
// without allocating in L (Lua's own conversion turns a number into a string in
// place, an allocation at which Lua may raise). A string is cut to limit bytes, with
// the count of bytes left out, before it is copied. False for any other value.
bool ScalarText(lua_State* L, int index, std::string& text, size_t limit = SIZE_MAX);

// The most the text of one Lua value holds, in bytes, in a stack trace or on its own
// (ValueToString): a longer string is cut and the count of its bytes left out is
// said, a larger table lists the entries that fit and says how many it left out.
constexpr size_t kValueTextLimit = 4 * 1024;

// The most calls of values' __tostring that one report makes, or one value's text
// made on its own: past them a value shows as Lua shows one without __tostring
// ("userdata: 0x…"). Every value that has one counts, a class of the engine's too.
constexpr size_t kTostringCallLimit = 200;

// The text of a native __tostring (a variable set's, a message's, a script
// thread's), made by `make` in the room it keeps to: while a report or a value's text
// calls the __tostring, the room that text gives the value; else, when a script calls
// tostring, kValueTextLimit. When this text is cut, the value's text takes the cut
// only if the __tostring gives this very text back (and it is one of the last eight
// different texts cut in that call, which the call keeps).
std::string NativeText(const std::function<std::string(size_t room)>& make);

// The Lua call stack of a state as text, optionally with each frame's locals, in at
// most room bytes; names the script thread of the current state at the end. Starts
// at the frame that raised: the frames of the engine's own protected calls
// (CallProtected) and of the message handler that reports are left out. What does
// not fit in the room is counted: "… 3 more frames", "… 12 more locals". Raises
// nothing, also out of memory or when a finalizer raises: the texts are made on a
// Lua thread of their own inside a protected call, and a text that fails there is
// cut short.
std::string GetStackTrace(lua_State* L, bool withLocals, size_t room = Checks::kReportLimit);

// The text of one Lua value as stack traces show it, in at most room bytes. Raises
// nothing, as above.
std::string ValueToString(const luabind::object& value, size_t room = kValueTextLimit);

// Runs work on the main state, for native code that keeps its Lua values there
// (script threads' coroutines and environments, the stage widget's callbacks). While a
// coroutine is the current state (a script thread, or a script's own coroutine,
// which runs as the current state too), the work runs inside a protected call of the
// main state with the main state current, and a Lua error raised in it is raised
// again in the coroutine, with its value: it reaches the script's own protected
// call, where an error raised in the main state would reach one that Lua is not
// running. A C++ exception leaves as it came. Under the global Lua lock.
void WithMainState(const std::function<void(lua_State*)>& work);

// Runs work(L) inside a protected call of L whose message handler is ErrorHandler,
// with L the current state while it runs: a Lua error raised in it, the lookups and
// pushes of the work included, is reported as a script error (Lua's message with
// its traceback; a memory error, which runs no message handler, once the call has
// ended) and goes no further. The stack is left as it was found; a C++ exception
// thrown by the work leaves as it came, after the call. Answers false when a Lua
// error ended the work. For native code whose Lua errors are reported, never
// raised, wherever it is called from (a code string, a message handler, a
// callback). The set-up allocates nothing: it raises only when L has no room for
// three more values and none can be allocated, the one place where an error still
// goes to whatever protected call L runs, or outside one to the panic function.
// Takes no lock: callers hold the global Lua lock as they would for the work.
bool CallProtected(lua_State* L, LuaWork work);

// Runs native work that calls into Lua on the current state so that no Lua error
// raised in it can end the program. Inside a script's call (Lua runs a function, or
// a script's coroutine, that led to this native code) the work runs as it is, and
// its error goes on to that call's own protected call, as any error raised by
// native code a script called does. Outside every script's call (the frame,
// start-up, shut-down, native code that a protected call of CallProtected runs
// directly) it runs as CallProtected does. Answers false when a Lua error ended the
// work outside a script's call.
bool EnterLua(LuaWork work);

// Runs function in L with data as its one argument (a light userdata) inside a
// protected call whose message handler is ErrorHandler, so that its errors are
// reported as script errors (a memory error too) and go no further; nothing
// raised in it or in setting the call up leaves, and the stack is left as it was
// found. For Lua work that must not raise (Core/LuaError.h): what destructors
// reach. Answers whether the function ran without an error. Under the global Lua
// lock.
bool RunProtected(lua_State* L, int (*function)(lua_State*), void* data);

// A full garbage collection of the current state under the global Lua lock, run
// protected: a Lua error raised in it (a `__gc` that raises, which ends the
// collection with the finalizers queued behind it left for the next collection
// steps; no memory) is reported as a script error and goes no further. A bound
// class's `__finalize` keeps its own errors.
void CollectGarbage();
// The same in the given state.
void CollectGarbage(lua_State* L);

// kGarbageCollections full collections of the main state under the global Lua lock,
// one after another, inside a protected call: so every value that is garbage is
// finalized, also one that only a finalized value held or that a finalizer let go (a
// script thread's handle, then the coroutine it held, then that coroutine's values),
// up to a chain of kGarbageCollections of them, whatever their finalizers store
// again. Always all of them: a collection that ran finalizers which stored their
// values again may free nothing, as one that found no garbage does, and Lua shows no
// other sign of them. A finalizer that raises is reported as a script error, and the
// finalizers queued behind it run all the same, as Lua's own close of a state goes
// on; out of memory is reported alike. The bound keeps finalizers that make new
// values with finalizers from running for ever. Nothing once the scripts have ended.
// For the orderly shutdown, once the script threads are released.
void CollectAllGarbage();
constexpr int kGarbageCollections = 32;

// Ends the scripts for good once the program has begun to end, so that no script
// runs among objects that are being destroyed. The collector stops, so no finalizer
// runs any more (those still pending never do); from then on PcallReported, and with
// it every call of a script function the engine makes (handlers, callbacks, code
// strings, DoString), calls nothing; RunScript returns at once; script threads are
// not resumed; CollectGarbage collects nothing; and the texts of values call no
// __tostring. Compiling (LoadString, LoadFile) and native work on the state
// (CallProtected, RunProtected, references released by destructors) still run.
// The application's orderly shutdown ends the scripts as its last step, and an exit
// handler registered once the global objects are built ends them before the first
// of those is destroyed, however the process ends with exit(). Nothing starts them
// again: the interpreter is never closed. Takes the global Lua lock; any thread.
void EndScripts();
// Whether EndScripts has run.
bool ScriptsEnded();

}  // namespace Script

namespace utils {
// Lua's own string conversion of a value: strings unchanged, numbers as Lua prints
// them, every other kind of value (and an empty object) the empty string.
std::string ToString(const luabind::object& value);
}  // namespace utils

// Compiles and runs a Lua file (the Lua function "Include"). When called from Lua,
// a failure of the included code is raised as an error of the caller.
void Include(const std::string& path);
