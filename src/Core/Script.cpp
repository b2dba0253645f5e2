// The Lua interpreter: creation, loading and running code, error reports and the
// text of the call stack. The value-to-text rules live in ScriptText.cpp.
#include "Core/Script.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include <luabind/class_info.hpp>
#include <luabind/error.hpp>
#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>
#include <luabind/open.hpp>
#include <lualib.h>

#include "Core/Log.h"
#include "Core/LuaError.h"
#include "Core/LuaThread.h"
#include "File/FileMethods.h"
#include "Utils/Checks.h"
#include "ScriptText.h"

namespace Script {

namespace {

lua_State* luaState = nullptr;
lua_State* currentState = nullptr;
std::thread::id luaThreadId;

// Compiles a buffer onto the stack of L: the chunk on success, else the
// compiler's message (after logging and reporting it).
bool CompileOnto(lua_State* L, const std::string& code, const std::string& chunkName) {
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) == 0) {
        return true;
    }
    const char* message = lua_tostring(L, -1);
    WriteError(std::string("Lua compile error: ") + (message ? message : ""));
    ErrorHandler(L);
    return false;
}

// The chunk on top of L as an object held by the main state; pops it.
luabind::object TakeTop(lua_State* L) {
    if (L != luaState) {
        lua_xmove(L, luaState, 1);
    }
    luabind::object result(luabind::from_stack(luaState, -1));
    lua_pop(luaState, 1);
    return result;
}

// Calls the chunk in a protected call whose message handler reports the error.
// On failure the error value is left on the stack and false returned.
bool CallReported(lua_State* L, const luabind::object& chunk) {
    lua_pushcfunction(L, &ErrorHandler);
    const int handler = lua_gettop(L);
    chunk.push(L);
    const int status = lua_pcall(L, 0, 0, handler);
    lua_remove(L, handler);
    return status == 0;
}

// A search in package.loaders: the chunk, or the reason it was not found.
enum class LoadStatus { Loaded, Missing, CompileError };

LoadStatus LoadFileOnto(lua_State* L, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!File::ReadFile(path, bytes, true)) {
        Halt("File not found: " + path);
        return LoadStatus::Missing;
    }
    const std::string code(bytes.begin(), bytes.end());
    return CompileOnto(L, code, path) ? LoadStatus::Loaded : LoadStatus::CompileError;
}

}  // namespace

int IncludeFromLua(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    bool failed = false;
    {
        // The chunk is let go before the error is raised again.
        luabind::object chunk = LoadFile(path);
        failed = chunk.is_valid() && !CallReported(L, chunk);
    }
    if (failed) {
        return lua_error(L);  // the error value left by the failed call
    }
    return 0;
}

namespace {

std::string StackTraceProvider() {
    // Only the thread that runs Lua may read its stacks: a worker that fails a
    // check while the main thread holds the Lua lock (perhaps waiting for that very
    // worker) would otherwise wait for ever, and without the lock it would read a
    // stack that the main thread is changing.
    if (!luaState || std::this_thread::get_id() != luaThreadId) {
        return std::string();
    }
    return GetStackTrace(currentState, true);
}

// Scripts' own coroutines run with their coroutine as the current state, as script
// threads do (LuaThread::Update): native code that a script calls from inside one
// then works on the stack that Lua runs, and a Lua error raised there reaches the
// coroutine's own protected call. Lua's functions are called in these frames, so
// that the names and positions they give their errors are the same.

// coroutine.resume; upvalue 1: Lua's own.
int ResumeAsCurrent(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    CurrentStateScope scope(co != nullptr ? co : currentState);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// The function coroutine.wrap makes; upvalue 1: the coroutine, where Lua's own
// function (upvalue 2) reads it.
int WrappedAsCurrent(lua_State* L) {
    CurrentStateScope scope(lua_tothread(L, lua_upvalueindex(1)));
    return lua_tocfunction(L, lua_upvalueindex(2))(L);
}

// coroutine.wrap; upvalue 1: Lua's own.
int WrapAsCurrent(lua_State* L) {
    lua_tocfunction(L, lua_upvalueindex(1))(L);
    lua_getupvalue(L, -1, 1);
    lua_insert(L, -2);
    lua_pushcclosure(L, &WrappedAsCurrent, 2);
    return 1;
}

void RunCoroutinesAsCurrent(lua_State* L) {
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "resume");
    lua_pushcclosure(L, &ResumeAsCurrent, 1);
    lua_setfield(L, -2, "resume");
    lua_getfield(L, -1, "wrap");
    lua_pushcclosure(L, &WrapAsCurrent, 1);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
}

}  // namespace

std::recursive_mutex& LuaLock() {
    // Never destroyed: script threads and held values may be released by static
    // destructors at exit, after any ordinary static would be gone.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

lua_State* GetMainState() {
    return luaState;
}

lua_State* GetCurrentState() {
    return currentState;
}

CurrentStateScope::CurrentStateScope(lua_State* state) : previous_(currentState) {
    currentState = state;
}

CurrentStateScope::~CurrentStateScope() {
    currentState = previous_;
}

void Init() {
    if (luaState) {
        return;
    }
    LuaLock();
    luaThreadId = std::this_thread::get_id();
    lua_State* L = luaL_newstate();
    luaState = L;
    currentState = L;
    luaL_openlibs(L);
    RunCoroutinesAsCurrent(L);
    luabind::open(L);
    luabind::bind_class_info(L);

    lua_atpanic(L, &ErrorHandler);
    luabind::set_pcall_callback(&ErrorHandler);

    // table.insert(package.loaders, 2, PackageLoader): ahead of Lua's own path search.
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "insert");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_remove(L, -2);
    lua_pushinteger(L, 2);
    lua_pushcfunction(L, &PackageLoader);
    lua_call(L, 3, 0);
    lua_settop(L, 0);

    Checks::SetTraceProvider(&StackTraceProvider);
}

luabind::object LoadFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    Assert(luaState);
    if (!luaState) {
        return luabind::object();
    }
    lua_State* L = currentState;
    const int top = lua_gettop(L);
    if (LoadFileOnto(L, path) != LoadStatus::Loaded) {
        lua_settop(L, top);
        return luabind::object();
    }
    return TakeTop(L);
}

luabind::object LoadString(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    Assert(luaState);
    if (!luaState) {
        return luabind::object();
    }
    lua_State* L = currentState;
    const int top = lua_gettop(L);
    if (!CompileOnto(L, code, "")) {
        lua_settop(L, top);
        return luabind::object();
    }
    return TakeTop(L);
}

void DoString(const std::string& code) {
    luabind::object chunk = LoadString(code);
    if (!chunk.is_valid()) {
        return;
    }
    lua_State* L = currentState;
    const int top = lua_gettop(L);
    CallReported(L, chunk);
    lua_settop(L, top);
}

void RunScript(const std::string& name) {
    if (!luaState) {
        Assert(luaState);
        return;
    }
    LuaThread thread;
    {
        std::lock_guard<std::recursive_mutex> lock(LuaLock());
        // Raw: a script may guard its globals with a metamethod that raises errors.
        lua_pushlstring(luaState, name.data(), name.size());
        lua_rawget(luaState, LUA_GLOBALSINDEX);
        luabind::object o = TakeTop(luaState);
        Assert(!o || luabind::type(o) == LUA_TFUNCTION);
        if (!o) {
            o = name.find('(') != std::string::npos ? LoadString(name) : LoadFile(name);
            if (!o.is_valid()) {
                return;
            }
        }
        thread.Start(o);
    }

    // Each step gets the real time since the previous one, so that a wait in the
    // script ends; the lock is released between steps.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    float dt = 0.0f;
    while (true) {
        bool waiting = false;
        {
            std::lock_guard<std::recursive_mutex> lock(LuaLock());
            thread.Update(dt);
            if (thread.isFinished()) {
                break;
            }
            waiting = thread.isWaiting();
        }
        if (waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point now = Clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
    }
}

int PackageLoader(lua_State* L) {
    std::string path = luaL_checkstring(L, 1);
    for (char& c : path) {
        if (c == '.') {
            c = '/';
        }
    }
    path += ".lua";
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    const int top = lua_gettop(L);
    switch (LoadFileOnto(L, path)) {
        case LoadStatus::Loaded:
            return 1;
        case LoadStatus::Missing:
            lua_settop(L, top);
            lua_pushvalue(L, 1);
            return 1;
        case LoadStatus::CompileError:
            return 1;  // the compiler's message
    }
    return 0;
}

int ErrorHandler(lua_State* L) {
    std::string text;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        text.assign(s, length);
    } else {
        // error({}), error(nil): no text to show, so say what was raised. No
        // metamethod runs here: the handler must not raise in turn.
        text = std::string("error object is a ") + luaL_typename(L, -1) + " value";
    }
    ReportError("Lua error", text, __FILE__, __LINE__);
    return 1;
}

void ReportLuaError(lua_State* L, const std::string& text) {
    if (!text.empty()) {
        WriteError(text);
    }
    ErrorHandler(L);
}

std::string GetStackTrace(lua_State* L, bool withLocals) {
    if (!L) {
        return std::string();
    }
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    std::string result;
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar) && lua_getinfo(L, "Sln", &ar); ++level) {
        if (!result.empty()) {
            result += "\n";
        }
        result += ar.short_src;
        if (ar.currentline >= 0) {
            result += "(" + std::to_string(ar.currentline) + ")";
        }
        result += ": ";
        if (ar.name) {
            result += ar.name;
        }
        if (withLocals) {
            const std::string locals = LocalsText(L, &ar);
            if (!locals.empty()) {
                result += "\n" + IndentLines(locals, "  > ", true);
            }
        }
    }
    if (LuaThread* thread = GetCurrent()) {
        if (!result.empty()) {
            result += "\n";
        }
        result += "In " + thread->ToString() + " = " +
                  std::to_string(reinterpret_cast<uintptr_t>(thread));
    }
    return result;
}

namespace {

struct ProtectedCall {
    int (*function)(lua_State*);
    void* data;
    bool ran = false;
};

// Inside lua_cpcall: the call itself is made with the error handler, which
// reports its error where it is raised.
int CallWithHandler(lua_State* L) {
    auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
    lua_pushcfunction(L, &ErrorHandler);
    lua_pushcfunction(L, call->function);
    lua_pushlightuserdata(L, call->data);
    call->ran = lua_pcall(L, 1, 0, -3) == 0;
    return 0;
}

struct MainStateWork {
    const std::function<void(lua_State*)>* work;
    std::exception_ptr failure;
};

// Inside lua_cpcall: a C++ exception is kept for the caller, who throws it again,
// since the protected call would take it for a Lua error.
int RunMainStateWork(lua_State* L) {
    auto* call = static_cast<MainStateWork*>(lua_touserdata(L, 1));
    try {
        (*call->work)(L);
    } catch (Core::LuaError) {
        throw;
    } catch (...) {
        call->failure = std::current_exception();
    }
    return 0;
}

}  // namespace

void WithMainState(const std::function<void(lua_State*)>& work) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    lua_State* current = currentState;
    if (current == luaState || current == nullptr) {
        work(luaState);
        return;
    }
    MainStateWork call{&work, nullptr};
    bool failed = false;
    {
        CurrentStateScope scope(luaState);
        failed = lua_cpcall(luaState, &RunMainStateWork, &call) != 0;
    }
    if (failed) {
        lua_xmove(luaState, current, 1);
        lua_error(current);
    }
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
}

bool RunProtected(lua_State* L, int (*function)(lua_State*), void* data) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    ProtectedCall call{function, data};
    const int top = lua_gettop(L);
    // A failure of lua_cpcall itself (no memory for the call) is not reported:
    // reporting would need more of it.
    lua_cpcall(L, &CallWithHandler, &call);
    lua_settop(L, top);
    return call.ran;
}

namespace {

int CollectAll(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

void CollectGarbage() {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (currentState) {
        CollectGarbage(currentState);
    }
}

void CollectGarbage(lua_State* L) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    // The collection's errors (a finalizer that raises, no memory) are reported
    // and stop here: its callers are native code that goes on.
    if (lua_cpcall(L, &CollectAll, nullptr) != 0) {
        ErrorHandler(L);
        lua_pop(L, 1);
    }
}

}  // namespace Script

std::string utils::ToString(const luabind::object& value) {
    if (!Script::GetMainState() || !value.is_valid()) {
        return std::string();
    }
    std::string text;
    Script::WithMainState([&value, &text](lua_State* L) {
        value.push(L);
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
            size_t length = 0;
            const char* s = lua_tolstring(L, -1, &length);
            text.assign(s, length);
        }
        lua_pop(L, 1);
    });
    return text;
}

void Include(const std::string& path) {
    luabind::object chunk = Script::LoadFile(path);
    if (!chunk.is_valid()) {
        return;
    }
    lua_State* L = Script::GetCurrentState();
    const int top = lua_gettop(L);
    Script::CallReported(L, chunk);
    lua_settop(L, top);
}
