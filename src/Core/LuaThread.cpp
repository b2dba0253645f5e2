// Script threads and their managers.
#include "Core/LuaThread.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Log.h"
#include "Core/LuaLifelineValue.h"
#include "Core/Script.h"
#include "ScriptText.h"
#include "Utils/Checks.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const char* const kResumeFailed = "LUA: Error in resume: lua runtime error";

std::string Address(const void* p) {
    return std::to_string(reinterpret_cast<uintptr_t>(p));
}

int Adjusted(int table) {
    return table < 0 && table > LUA_REGISTRYINDEX ? table - 1 : table;
}

// The environment's own fields are read and written raw: its metatable leads to
// the globals, which a script may guard with metamethods that raise errors.
void RawGetField(lua_State* L, int table, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, Adjusted(table));
}

// Sets table[key] to the value on top of the stack and pops it.
void RawSetField(lua_State* L, int table, const char* key) {
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, Adjusted(table));
}

}  // namespace

// ---------------------------------------------------------------------------
// LuaThreadManager

LuaThreadManager::~LuaThreadManager() {
    ReleaseAll();
}

void LuaThreadManager::ReleaseAll() {
    Lock lock(Script::LuaLock());
    // A released thread detaches its children into the global manager, which may be
    // this one: they are released in the next round, while the list still stands.
    while (!_threads.empty()) {
        std::deque<boost::shared_ptr<LuaThread>> released;
        released.swap(_threads);
    }
}

void LuaThreadManager::AddThread(boost::shared_ptr<LuaThread> thread) {
    Lock lock(Script::LuaLock());
    GlobalLuaThreadManager().RemoveThread(thread.get());
    Assert(RemoveThread(thread.get()) == NULL);
    _threads.push_back(thread);
}

boost::shared_ptr<LuaThread> LuaThreadManager::RemoveThread(LuaThread* thread) {
    Lock lock(Script::LuaLock());
    for (auto& entry : _threads) {
        if (entry && entry.get() == thread) {
            boost::shared_ptr<LuaThread> result;
            result.swap(entry);
            return result;
        }
    }
    return boost::shared_ptr<LuaThread>();
}

boost::shared_ptr<LuaThread> LuaThreadManager::Find(LuaThread* thread) const {
    Lock lock(Script::LuaLock());
    for (const auto& entry : _threads) {
        if (entry && entry.get() == thread) {
            return entry;
        }
    }
    return boost::shared_ptr<LuaThread>();
}

void LuaThreadManager::Update(float dt) {
    Lock lock(Script::LuaLock());
    // Entries are cleared, never erased, while the walk runs: threads may attach,
    // detach or terminate one another from inside their steps.
    const size_t count = _threads.size();
    for (size_t i = 0; i < count && i < _threads.size(); ++i) {
        boost::shared_ptr<LuaThread> thread = _threads[i];
        if (!thread) {
            continue;
        }
        if (!_paused) {
            thread->Update(dt);
        }
        if (thread->isFinished()) {
            thread->Detach();
            if (i < _threads.size() && _threads[i] == thread) {
                _threads[i].reset();
            }
        }
    }
    _threads.erase(std::remove(_threads.begin(), _threads.end(), nullptr), _threads.end());
}

void LuaThreadManager::DetachAll() {
    Lock lock(Script::LuaLock());
    for (size_t i = 0; i < _threads.size(); ++i) {
        if (boost::shared_ptr<LuaThread> thread = _threads[i]) {
            thread->Detach();
        }
    }
}

void LuaThreadManager::TerminateAll() {
    Lock lock(Script::LuaLock());
    for (size_t i = 0; i < _threads.size(); ++i) {
        if (boost::shared_ptr<LuaThread> thread = _threads[i]) {
            thread->Terminate();
        }
    }
}

LuaThreadManager& GlobalLuaThreadManager() {
    static LuaThreadManager manager;
    return manager;
}

// ---------------------------------------------------------------------------
// LuaThread

LuaThread::LuaThread() {
    lua_State* main = Script::GetMainState();
    if (!main) {
        Assert(main);
        _finished = true;
        return;
    }
    Lock lock(Script::LuaLock());
    // Made in the main state, which keeps it, also when a script thread or a
    // script's coroutine starts it; made by native code (a script run by name), in
    // a protected call, whose error leaves the thread finished.
    Script::EnterLua(
        [this](lua_State*) { Script::WithMainState([this](lua_State* L) { MakeCoroutine(L); }); });
    if (!_thread) {
        _finished = true;
    }
}

void LuaThread::MakeCoroutine(lua_State* L) {
    const int stack_size = lua_gettop(L);
    // Kept in the object once it is referenced: a Lua error on the way leaves none.
    lua_State* const thread = lua_newthread(L);
    const int co = lua_gettop(L);

    lua_getfenv(L, co);  // the globals
    const int globals = lua_gettop(L);
    lua_newtable(L);
    const int env = lua_gettop(L);
    try {
        PlainValue(L).push(L);
    } catch (const std::exception& e) {
        // Happens only while the LuaThread class is not registered with Lua.
        Halt(e.what());
        lua_pushnil(L);
    }
    RawSetField(L, env, "_thread");
    lua_newtable(L);
    RawSetField(L, env, "_local");
    lua_newtable(L);
    lua_pushvalue(L, globals);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, globals);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, env);
    lua_pushvalue(L, env);
    const int res = lua_setfenv(L, co);
    Assert(res == 1);
    lua_settop(L, co);
    _refKey = luaL_ref(L, LUA_REGISTRYINDEX);
    _thread = thread;
    Assert(lua_gettop(L) == stack_size);
}

LuaThread::~LuaThread() {
    Lock lock(Script::LuaLock());
    _children.DetachAll();
    Release(false);
    Assert(!_thread && !_refKey);
}

int LuaThread::ForgetInEnvironment(lua_State* L) {
    static_cast<const LuaThread*>(lua_touserdata(L, 1))->PushEnvironment(L);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        RawSetField(L, -2, "_thread");
    }
    return 0;
}

void LuaThread::Release(bool collect) {
    lua_State* L = Script::GetMainState();
    if (_thread && _refKey) {
        if (collect) {
            Script::CollectGarbage(L);
        }
        // A coroutine kept alive by a script must not lead back to this object.
        // Protected: the destructor releases too, and the field's name is an
        // allocation, at which a collection may start.
        Script::RunProtected(L, &ForgetInEnvironment, this);
        luaL_unref(L, LUA_REGISTRYINDEX, _refKey);
        _refKey = 0;
        _thread = nullptr;
    } else if (_thread) {
        Assert(false);
    } else if (_refKey) {
        Assert(_refKey == 0);
    }
}

void LuaThread::PushEnvironment(lua_State* L) const {
    if (!_thread || !_refKey) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, _refKey);
    lua_getfenv(L, -1);
    lua_remove(L, -2);
}

void LuaThread::Start(const luabind::object& function) {
    Lock lock(Script::LuaLock());
    if (function.is_valid() && luabind::type(function) == LUA_TSTRING) {
        const std::string name = luabind::object_cast<std::string>(function);
        Script::WithMainState([&](lua_State* L) {
            RawGetField(L, LUA_GLOBALSINDEX, name.c_str());
            _startFunction = LuaRef::FromStack(L, -1);
            lua_pop(L, 1);
        });
    } else {
        _startFunction = LuaRef(function);
    }
    _finished = _startFunction.IsNil() || !_thread;
}

bool LuaThread::isFinished() const {
    return _finished && _children.isEmpty();
}

void LuaThread::SetWait(float seconds) {
    Lock lock(Script::LuaLock());
    _wait = _elapsed + seconds;
}

void LuaThread::WaitAdd(float seconds) {
    Lock lock(Script::LuaLock());
    _wait += seconds;
}

void LuaThread::ResetWait() {
    Lock lock(Script::LuaLock());
    _wait = 0.0f;
    _elapsed = 0.0f;
}

void LuaThread::Update(float dt) {
    Lock lock(Script::LuaLock());
    if (_paused || Script::ScriptsEnded()) {
        return;
    }
    // Stepped by native code (a script run by name), the step's Lua work runs in a
    // protected call: an error outside the coroutine (its stop function's lookup in
    // a guarded local table, no memory) is reported and the step ends there.
    Script::EnterLua([this, dt](lua_State*) { Step(dt); });
}

void LuaThread::Step(float dt) {
    _children.Update(dt);
    if (_finished) {
        return;
    }
    if (!_thread) {
        Assert(false);
        return;
    }
    if (_running && CoroutineEnded()) {
        // Resumed to its end by a script, not by this thread: it has returned or
        // failed, and the thread ends as if this step had resumed it there. The wait
        // belonged to a suspension that is over.
        _wait = 0.0f;
        EndStep(dt);
        return;
    }
    if (_wait > _elapsed + dt) {
        _elapsed += dt;
        return;
    }
    if (CoroutineRuns()) {
        // Lua would refuse the resume, but only after cutting the running call's
        // stack back to its base: refused here instead, with Lua's message, and
        // nothing of the thread changes.
        WriteError(kResumeFailed);
        ReportError("Lua error", "cannot resume non-suspended coroutine", __FILE__, __LINE__);
        return;
    }
    _elapsed += dt;

    lua_State* co = _thread;
    // Anchors the coroutine on the resuming stack: a script that terminates its own
    // thread releases the reference while the coroutine still runs.
    lua_State* anchor = Script::GetCurrentState();
    lua_checkstack(anchor, 1);
    lua_rawgeti(anchor, LUA_REGISTRYINDEX, _refKey);
    {
        Script::CurrentStateScope scope(co);
        int status = 0;
        std::string errorText;
        if (_running) {
            _wait -= _elapsed;
            if (lua_status(co) == LUA_YIELD) {
                lua_settop(co, 0);  // what the last suspension yielded
            }
            lua_checkstack(co, 1);
            lua_pushnumber(co, _elapsed);
            status = lua_resume(co, 1);
            errorText = kResumeFailed;
        } else {
            _running = true;
            std::string startText;
            if (lua_status(co) == 0 && co != anchor) {
                lua_settop(co, 0);  // results of a previous run of this coroutine
            }
            lua_checkstack(co, 1);
            _startFunction.Push(co);
            // Without Lua's conversion, which allocates in the coroutine, where no
            // protected call runs yet; cut as a value's text is, for the log line.
            Script::ScalarText(co, -1, startText, Script::kValueTextLimit);
            _startFunction.Reset();
            status = lua_resume(co, 0);
            errorText = "LUA: Error in resume_function " + startText + ": lua runtime error";
        }
        if (status != 0 && status != LUA_YIELD) {
            Script::ReportLuaError(co, errorText);
        }
    }
    lua_pop(anchor, 1);
    if (!_thread) {
        return;  // terminated while it ran
    }
    EndStep(dt);
}

void LuaThread::EndStep(float dt) {
    _elapsed = 0.0f;
    _timeMachine.Update(dt);
    if (_thread && lua_status(_thread) != LUA_YIELD && _timeMachine.IsEmpty()) {
        _finished = true;
        _running = false;
        StopStep();
    }
}

bool LuaThread::CoroutineRuns() const {
    // A coroutine that runs, or waits for one it resumed, has frames and no
    // suspension; an ended one has none and can take a new call.
    lua_Debug frame;
    return lua_status(_thread) == 0 && lua_getstack(_thread, 0, &frame) != 0;
}

bool LuaThread::CoroutineEnded() const {
    return lua_status(_thread) != LUA_YIELD && !CoroutineRuns();
}

void LuaThread::StopStep() {
    if (!_thread) {
        Assert(false);
        return;
    }
    Script::WithMainState([this](lua_State* L) {
        const int top = lua_gettop(L);
        PushEnvironment(L);
        const int env = lua_gettop(L);
        RawGetField(L, env, "_local");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "OnStopFunc");
            if (!lua_isnil(L, -1)) {
                luabind::object stop(luabind::from_stack(L, -1));
                lua_pushnil(L);
                lua_setfield(L, -3, "OnStopFunc");
                lua_settop(L, top);
                Start(stop);
                return;
            }
        }
        lua_pushnil(L);
        RawSetField(L, env, "_local");
        lua_settop(L, top);
    });
}

void LuaThread::Terminate() {
    Lock lock(Script::LuaLock());
    if (GetCurrent() == this) {
        Assert(GetCurrent() != this);
    }
    _children.TerminateAll();
    Release(true);
    _running = false;
    _finished = true;
}

void LuaThread::TerminateChildren() {
    Lock lock(Script::LuaLock());
    _children.TerminateAll();
}

void LuaThread::Attach(boost::shared_ptr<LuaThread> child) {
    Lock lock(Script::LuaLock());
    if (!child) {
        Assert(false);
        return;
    }
    if (child.get() == this) {
        Assert(false);
        return;
    }
    if (child->_parent) {
        child->_parent->_children.RemoveThread(child.get());
    }
    GlobalLuaThreadManager().RemoveThread(child.get());
    child->_parent = this;
    _children.AddThread(child);
}

void LuaThread::Attach(LuaThread*) {
    Assert(false);
}

boost::shared_ptr<LuaThread> LuaThread::Detach() {
    Lock lock(Script::LuaLock());
    boost::shared_ptr<LuaThread> res;
    if (_parent) {
        res = _parent->_children.RemoveThread(this);
        _parent = nullptr;
    } else {
        res = GlobalLuaThreadManager().RemoveThread(this);
    }
    Assert(res.get() == this);
    if (res && !isFinished()) {
        GlobalLuaThreadManager().AddThread(res);
    }
    return res;
}

void LuaThread::DetachChildren() {
    Lock lock(Script::LuaLock());
    _children.DetachAll();
}

boost::shared_ptr<LuaThread> LuaThread::GetPtr() {
    Lock lock(Script::LuaLock());
    boost::shared_ptr<LuaThread> res =
        _parent ? _parent->_children.Find(this) : GlobalLuaThreadManager().Find(this);
    Assert(res != NULL);
    return res;
}

luabind::object LuaThread::Local() {
    Lock lock(Script::LuaLock());
    if (!_thread) {
        Assert(false);
        return luabind::object();
    }
    luabind::object result;
    Script::WithMainState([this, &result](lua_State* L) {
        Script::CurrentStateScope scope(_thread);
        PushEnvironment(L);
        RawGetField(L, -1, "_local");
        result = luabind::object(luabind::from_stack(L, -1));
        lua_pop(L, 2);
    });
    return result;
}

void LuaThread::SetLocal(const luabind::object& table) {
    Lock lock(Script::LuaLock());
    if (!_thread) {
        return;
    }
    Script::WithMainState([this, &table](lua_State* L) {
        PushEnvironment(L);
        table.push(L);
        RawSetField(L, -2, "_local");
        lua_pop(L, 1);
    });
}

std::string LuaThread::ToString() const {
    return ToString(Script::kValueTextLimit);
}

std::string LuaThread::ToString(size_t room) const {
    Script::TextWorkScope textWork;
    std::string text = "Thread(" + Address(_thread) + ", " + (_finished ? "" : "!") + "finished, " +
                       (_running ? "" : "!") + "running, " + (_paused ? "" : "!") +
                       "paused, parent = " + Address(_parent) + ",\n local = ";
    // The local table may lead back to this thread (a script keeps Thread() in it).
    Script::TextGuard guard(this);
    if (guard.Repeated()) {
        text += "{...}";
    } else if (_thread) {
        // What the rest leaves, the closing parenthesis kept.
        const size_t localRoom = Script::RoomLeft(room, text.size() + 1);
        // Raises nothing: the text is made in reports of errors too.
        Script::RunTextWork([this, &text, localRoom](lua_State*) {
            text += Script::ValueToString(const_cast<LuaThread*>(this)->Local(), localRoom);
        });
    }
    return text + ")";
}

LuaThread* LuaThread::FromThreadValue(lua_State* L, int index, CastError castError) {
    Lock lock(Script::LuaLock());
    if (index < 0) {
        index = lua_gettop(L) + index + 1;
    }
    const int top = lua_gettop(L);
    lua_checkstack(L, 2);
    lua_getfenv(L, index);
    LuaThread* result = nullptr;
    if (lua_istable(L, -1)) {
        RawGetField(L, -1, "_thread");
        if (!lua_isnil(L, -1)) {
            luabind::object value(luabind::from_stack(L, -1));
            boost::optional<LuaThread*> thread;
            try {
                thread = luabind::object_cast_nothrow<LuaThread*>(value);
            } catch (const Core::LuaValueGone&) {
                // A value of a thread that is gone answers no thread.
                thread = static_cast<LuaThread*>(nullptr);
            }
            if (thread) {
                result = *thread;
            } else if (castError == CastError::Reported) {
                Script::ReportLuaError(L, "LUA: Cast error: unable to make cast");
            }
        }
    }
    lua_settop(L, top);
    return result;
}

luabind::object LuaThread::PlainValue(lua_State* L) {
    return Core::LifelineValue(L, this, boost::intrusive_ptr<Lifeline>(_lifeline.Acquire(), false),
                               "the script thread is gone (it has ended)");
}

LuaThread* LuaThread::OfState(lua_State* state, lua_State* W, CastError castError) {
    Lock lock(Script::LuaLock());
    if (state == nullptr || !lua_checkstack(W, 1)) {
        return nullptr;
    }
    lua_pushthread(state);
    if (state != W) {
        lua_xmove(state, W, 1);
    }
    LuaThread* result = FromThreadValue(W, -1, castError);
    lua_pop(W, 1);
    return result;
}

LuaThread* LuaThread::GetCurrent() {
    lua_State* L = Script::GetCurrentState();
    if (!L) {
        return nullptr;
    }
    Lock lock(Script::LuaLock());
    return OfState(L, Script::WorkState(), CastError::Reported);
}

std::ostream& operator<<(std::ostream& out, const LuaThread& thread) {
    return out << thread.ToString();
}

LuaThread* GetCurrent() {
    return LuaThread::GetCurrent();
}

// ---------------------------------------------------------------------------
// Spawning

boost::shared_ptr<LuaThread> SpawnLuaThread(const luabind::object& function) {
    return SpawnLuaThread(function, luabind::object());
}

boost::shared_ptr<LuaThread> SpawnLuaThread(const luabind::object& functionArg,
                                            const luabind::object& tableArg) {
    Lock lock(Script::LuaLock());
    luabind::object function = functionArg;
    luabind::object table = tableArg;
    if (table.is_valid() && luabind::type(function) == LUA_TTABLE &&
        luabind::type(table) != LUA_TTABLE) {
        std::swap(function, table);
    }
    if (!function.is_valid() || luabind::type(function) == LUA_TNIL) {
        Assert(false);
        return boost::shared_ptr<LuaThread>();
    }
    boost::shared_ptr<LuaThread> thread(new LuaThread);
    thread->Start(function);
    if (table.is_valid() && luabind::type(table) == LUA_TTABLE) {
        thread->SetLocal(table);
    }
    if (LuaThread* current = GetCurrent()) {
        current->Attach(thread);
    } else {
        GlobalLuaThreadManager().AddThread(thread);
    }
    return thread;
}

void RunLuaThread(const luabind::object& function) {
    RunLuaThread(function, luabind::object());
}

void RunLuaThread(const luabind::object& function, const luabind::object& table) {
    Lock lock(Script::LuaLock());
    boost::shared_ptr<LuaThread> thread = SpawnLuaThread(function, table);
    if (!thread) {
        Assert(false);
        return;
    }
    thread->Update(0.0f);
}
