// Script threads: Lua coroutines of the main state stepped cooperatively, each
// with its own environment (globals reach the ordinary globals; "_thread" and
// "_local" are its own), waits, child threads, a stop function and a time machine
// for the jobs it waits for. LuaThreadManager holds a list of threads; one global
// manager holds the threads that have no parent.
//
// Scripts hold a thread either counted (the values of "SpawnLuaThread", "GetPtr"
// and "Detach") or plain ("Thread" and "_thread"): a plain value keeps the
// thread's lifeline and refuses every use once the thread is destroyed.
//
// Main thread only; every operation but Wait and the pause switches takes the
// global Lua lock. Depends on Core/Script.h, Core/LuaRef.h, Core/TimeMachine.h and
// Lifeline.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

#include <boost/shared_ptr.hpp>
#include <luabind/object_fwd.hpp>

#include "Core/LuaRef.h"
#include "Core/TimeMachine.h"
#include "Utils/Lifeline.h"

struct lua_State;
class LuaThread;

class LuaThreadManager {
public:
    LuaThreadManager() = default;
    // Releases the threads (ReleaseAll).
    ~LuaThreadManager();
    LuaThreadManager(const LuaThreadManager&) = delete;
    LuaThreadManager& operator=(const LuaThreadManager&) = delete;

    // Takes the thread out of the global manager and of this one, then appends it.
    void AddThread(boost::shared_ptr<LuaThread> thread);
    // Clears the first entry that holds the thread and returns it (null if none).
    boost::shared_ptr<LuaThread> RemoveThread(LuaThread* thread);
    boost::shared_ptr<LuaThread> Find(LuaThread* thread) const;

    // Steps every thread (unless paused) and drops the finished ones.
    void Update(float dt);
    void DetachAll();
    void TerminateAll();
    // Drops the threads without stepping them or running their stop functions, and
    // with them the children that their release detaches into the global manager
    // when this is the global manager. What only the threads held becomes garbage.
    void ReleaseAll();
    // No entries; cleared entries count until the next update.
    bool isEmpty() const { return _threads.empty(); }
    void Pause() { _paused = true; }
    void Unpause() { _paused = false; }

private:
    std::deque<boost::shared_ptr<LuaThread>> _threads;
    bool _paused = false;
};

class LuaThread {
public:
    LuaThread();
    ~LuaThread();
    LuaThread(const LuaThread&) = delete;
    LuaThread& operator=(const LuaThread&) = delete;

    // Sets the function the first resume calls; a string names a global. A nil
    // start function leaves the thread finished, and so does a thread without a
    // coroutine (it could not be made, or was released): it cannot run.
    void Start(const luabind::object& function);
    // One step: children first, then the coroutine when its wait has passed; none
    // once the scripts have ended (Script::EndScripts). A coroutine that runs (the
    // caller's own, or one that resumed it) cannot be resumed: that is reported as a
    // failed resume is, and the thread is left as it was.
    void Update(float dt);

    // Finished, and no child left in the children list.
    bool isFinished() const;
    bool hasChildren() const { return !_children.isEmpty(); }
    // Its own coroutine waits for time to pass, or has ended and only its children
    // are left: a caller that steps it in a loop may sleep between steps.
    bool isWaiting() const { return _finished || (_running && _wait > _elapsed); }

    // Sets the wait; the Lua binding then suspends the calling coroutine.
    void Wait(float seconds) { _wait = seconds; }
    void SetWait(float seconds);
    void WaitAdd(float seconds);
    void ResetWait();
    void Pause() { _paused = true; }
    void Unpause() { _paused = false; }

    void Terminate();
    void TerminateChildren();
    void Attach(boost::shared_ptr<LuaThread> child);
    void Attach(LuaThread* child);  // only reports: a plain pointer cannot be shared
    boost::shared_ptr<LuaThread> Detach();
    void DetachChildren();
    boost::shared_ptr<LuaThread> GetPtr();

    // The thread's "_local" table, and its replacement.
    luabind::object Local();
    void SetLocal(const luabind::object& table);

    // "Thread(<coroutine>, !finished, running, !paused, parent = 0,\n local = {})",
    // in at most room bytes (the local table's text takes what the rest leaves) or,
    // without one, Script::kValueTextLimit. Longer only in a room smaller than the fixed
    // part (some 100 bytes) with the line that counts what the local table's text left
    // out.
    std::string ToString() const;
    std::string ToString(size_t room) const;

    // A plain value of the thread in L (what "Thread" and "_thread" give): it
    // counts nothing, and once the thread is destroyed every use of it is the Lua
    // error "<function>: the script thread is gone (it has ended)".
    luabind::object PlainValue(lua_State* L);

    Core::TimeMachine& GetTimeMachine() { return _timeMachine; }
    lua_State* GetState() const { return _thread; }

    // Whether an environment's "_thread" that holds no script thread is reported
    // ("LUA: Cast error: ..."): by "Thread", not by the texts of reports.
    enum class CastError { Reported, Ignored };

    // The script thread of the current Lua state, or null; reports a cast error.
    static LuaThread* GetCurrent();
    // The script thread of a Lua thread value on the stack of L, or null.
    static LuaThread* FromThreadValue(lua_State* L, int index, CastError castError);
    // The script thread whose coroutine is state, or null, read on W: state's own
    // thread value is pushed on it and moved to W at once, and only W is grown.
    static LuaThread* OfState(lua_State* state, lua_State* W, CastError castError);

private:
    // Makes the coroutine, its environment and the registry's reference in L.
    void MakeCoroutine(lua_State* L);
    void Release(bool collect);
    // Update's work once the thread is not paused: children, resume, jobs, stop.
    void Step(float dt);
    // Whether the coroutine runs: the caller's own, or one that resumed it.
    bool CoroutineRuns() const;
    // Whether the started coroutine has ended without this thread's resume: a
    // script resumed it to its end or to an error (it neither waits nor runs).
    bool CoroutineEnded() const;
    // The end of a step, after the resume or in its place: the jobs run, and a
    // coroutine that no longer waits with no job left ends the thread.
    void EndStep(float dt);
    void StopStep();
    // Pushes the coroutine's environment table onto L (nil when released).
    void PushEnvironment(lua_State* L) const;
    // Takes "_thread" out of the environment of the thread that argument 1 (a light
    // userdata) points to; run protected by Release.
    static int ForgetInEnvironment(lua_State* L);

    lua_State* _thread = nullptr;
    int _refKey = 0;
    float _wait = 0.0f;
    float _elapsed = 0.0f;
    bool _finished = false;
    bool _running = false;
    bool _paused = false;
    LuaRef _startFunction;
    LuaThread* _parent = nullptr;
    LuaThreadManager _children;
    Core::TimeMachine _timeMachine;
    LifelineOwner _lifeline;
};

// The thread's text form, so that utils::ToString gives it too.
std::ostream& operator<<(std::ostream& out, const LuaThread& thread);

// The manager of the threads that have no parent (Lua "luaThreadManager").
LuaThreadManager& GlobalLuaThreadManager();

// Lua "Thread": the script thread of the running coroutine, or null.
LuaThread* GetCurrent();

// Creates a script thread for a function (a table may come first or second and
// becomes its local table); it is a child of the current script thread, else it
// joins the global manager. It runs when it is updated.
boost::shared_ptr<LuaThread> SpawnLuaThread(const luabind::object& function);
boost::shared_ptr<LuaThread> SpawnLuaThread(const luabind::object& function,
                                            const luabind::object& table);
// SpawnLuaThread, then one step of the new thread at once.
void RunLuaThread(const luabind::object& function);
void RunLuaThread(const luabind::object& function, const luabind::object& table);
