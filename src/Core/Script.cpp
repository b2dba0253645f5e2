// The Lua interpreter: creation, loading and running code, error reports and the
// text of the call stack. The value-to-text rules live in ScriptText.cpp.
#include "Core/Script.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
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
#include "Platform/ShellCommand.h"
#include "Utils/Checks.h"
#include "Utils/TextLimits.h"
#include "ScriptText.h"

namespace Script {

namespace {

lua_State* luaState = nullptr;
lua_State* currentState = nullptr;
std::thread::id luaThreadId;
// Set for good by EndScripts; read wherever the engine would run a script.
std::atomic<bool> scriptsEnded{false};

// Registry references of the message handler and the entry function that every
// CallProtected pushes: made once, so that setting a call up allocates nothing.
int handlerRef = LUA_NOREF;
int entryRef = LUA_NOREF;

// The frame of a CallProtected's entry function in its state, while the work runs;
// the innermost one first, each linking to the one it runs inside. Lua runs on
// the main thread only.
struct EntryFrame {
    lua_State* state;
    int call;
    const EntryFrame* outer;
};
const EntryFrame* innermostEntry = nullptr;
// The same for the message handler's frame while it reports: a trace made at the
// raise starts at the frame that raised.
const EntryFrame* innermostHandler = nullptr;

bool IsListed(const EntryFrame* innermost, lua_State* L, int call) {
    for (const EntryFrame* entry = innermost; entry != nullptr; entry = entry->outer) {
        if (entry->state == L && entry->call == call) {
            return true;
        }
    }
    return false;
}

// A frame of the engine's own, no frame of the script's: left out of traces.
bool IsEngineFrame(lua_State* L, int call) {
    return IsListed(innermostEntry, L, call) || IsListed(innermostHandler, L, call);
}

// How many frames of the engine's own L runs below a call (deeper in its stack).
size_t EngineFramesBelow(lua_State* L, int call) {
    size_t count = 0;
    for (const EntryFrame* list : {innermostEntry, innermostHandler}) {
        for (const EntryFrame* entry = list; entry != nullptr; entry = entry->outer) {
            count += entry->state == L && entry->call < call ? 1 : 0;
        }
    }
    return count;
}

// The number of levels of L's stack from level `from` down, found by halving:
// lua_getstack walks the stack from the top, so a walk of every level would take
// time in the square of the depth.
size_t LevelsFrom(lua_State* L, int from) {
    lua_Debug ar;
    if (!lua_getstack(L, from, &ar)) {
        return 0;
    }
    int present = from;
    int absent = from + 1;
    while (lua_getstack(L, absent, &ar)) {
        present = absent;
        absent = from + 2 * (absent - from);
    }
    while (absent - present > 1) {
        const int middle = present + (absent - present) / 2;
        (lua_getstack(L, middle, &ar) ? present : absent) = middle;
    }
    return static_cast<size_t>(present - from + 1);
}

// Lists a frame in one of the lists above for its lifetime.
class FrameScope {
public:
    FrameScope(const EntryFrame*& innermost, const EntryFrame& frame) : innermost_(innermost) {
        innermost_ = &frame;
    }
    ~FrameScope() { innermost_ = innermost_->outer; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    const EntryFrame*& innermost_;
};

struct EntryCall {
    const LuaWork& work;
    std::exception_ptr failure;
};

// The function CallProtected calls; argument 1 is the EntryCall. A C++ exception is
// kept for the caller, who throws it again after the call: Lua's catch would take
// it for an error of its own.
int RunEntry(lua_State* L) {
    auto* call = static_cast<EntryCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const EntryFrame frame{L, RunningCall(L), innermostEntry};
    FrameScope entered(innermostEntry, frame);
    CurrentStateScope current(L);
    try {
        call->work(L);
    } catch (Core::LuaError) {
        throw;
    } catch (...) {
        call->failure = std::current_exception();
    }
    return 0;
}

// Whether L runs a script's call: a call that is not the entry of the innermost
// CallProtected (whose work is native code that no script started).
bool InsideScriptCall(lua_State* L) {
    const int call = RunningCall(L);
    if (call == 0) {
        return false;
    }
    return innermostEntry == nullptr || innermostEntry->state != L || innermostEntry->call != call;
}

// Compiles a buffer onto the stack of L: the chunk on success, else the
// compiler's message (after logging and reporting it).
bool CompileOnto(lua_State* L, const std::string& code, const std::string& chunkName) {
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) == 0) {
        return true;
    }
    // The compiler's message holds the token it stopped at, as long as a script made it.
    WriteError(ErrorLine("Lua compile error: ", L, -1));
    ErrorHandler(L);
    return false;
}

// The chunk on top of L as an object held by the main state; pops it. The
// reference is made in the main state, which runs a protected call for it while a
// coroutine runs.
luabind::object TakeTop(lua_State* L) {
    luabind::object result;
    WithMainState([L, &result](lua_State* M) {
        if (L != M) {
            lua_xmove(L, M, 1);
        }
        result = luabind::object(luabind::from_stack(M, -1));
        lua_pop(M, 1);
    });
    return result;
}

// Calls the chunk with its errors reported. On failure the error value is left on
// the stack, above the message handler, and false returned.
bool CallReported(lua_State* L, const luabind::object& chunk) {
    PushErrorHandler(L);
    const int handler = lua_gettop(L);
    chunk.push(L);
    return PcallReported(L, handler, 0, 0) == 0;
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

// The message handler of every protected call the engine makes, and of luabind's.
int MessageHandler(lua_State* L) {
    const EntryFrame frame{L, RunningCall(L), innermostHandler};
    FrameScope reporting(innermostHandler, frame);
    return ErrorHandler(L);
}

std::string StackTraceProvider(size_t room) {
    // Only the thread that runs Lua may read its stacks: a worker that fails a
    // check while the main thread holds the Lua lock (perhaps waiting for that very
    // worker) would otherwise wait for ever, and without the lock it would read a
    // stack that the main thread is changing.
    if (!luaState || std::this_thread::get_id() != luaThreadId) {
        return std::string();
    }
    return GetStackTrace(ReportedState(), true, room);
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

// os.execute as Lua 5.1 has it (the C library's system() and its answer), through
// the platform's shell command, which leaves SIGINT's handler in place while the
// command runs: the C library's would ignore it in the whole program meanwhile.
int ExecuteShellCommand(lua_State* L) {
    lua_pushinteger(L, Platform::RunShellCommand(luaL_optstring(L, 1, nullptr)));
    return 1;
}

void RunShellCommandsKeepingSignals(lua_State* L) {
    lua_getglobal(L, "os");
    lua_pushcfunction(L, &ExecuteShellCommand);
    lua_setfield(L, -2, "execute");
    lua_pop(L, 1);
}

// Keeps a reference in the registry for good.
int KeepInRegistry(lua_State* L, lua_CFunction function) {
    lua_pushcfunction(L, function);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The interpreter's libraries and the engine's own parts of it, inside lua_cpcall.
int OpenLibraries(lua_State* L) {
    // The registry's free list ends in 0 rather than nil, so that its slot (key 0)
    // stays in the table: releasing a reference (luaL_unref, which destructors call)
    // then only overwrites values and never allocates.
    lua_pushinteger(L, 0);
    lua_rawseti(L, LUA_REGISTRYINDEX, 0);
    luaL_openlibs(L);
    RunCoroutinesAsCurrent(L);
    RunShellCommandsKeepingSignals(L);
    luabind::open(L);
    luabind::bind_class_info(L);

    // table.insert(package.loaders, 2, PackageLoader): ahead of Lua's own path search.
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "insert");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_remove(L, -2);
    lua_pushinteger(L, 2);
    lua_pushcfunction(L, &Core::LuaFunction<&PackageLoader>);
    lua_call(L, 3, 0);

    handlerRef = KeepInRegistry(L, &Core::LuaFunction<&MessageHandler>);
    entryRef = KeepInRegistry(L, &RunEntry);
    InitTextState(L);
    return 0;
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

int RunningCall(lua_State* L) {
    lua_Debug call;
    return lua_getstack(L, 0, &call) != 0 ? call.i_ci : 0;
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
    lua_atpanic(L, &ErrorHandler);
    if (lua_cpcall(L, &Core::LuaFunction<&OpenLibraries>, nullptr) != 0) {
        ErrorHandler(L);
    }
    luabind::set_pcall_callback(&Core::LuaFunction<&MessageHandler>);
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

namespace {

// Runs a chunk that load compiles, with its errors reported and none raised: the
// compilation's reference and the call's set-up allocate, so they run inside the
// protected call too.
template <class Load>
void RunChunkReported(Load&& load) {
    lua_State* L = currentState;
    if (L == nullptr) {
        load();  // reports the missing state
        return;
    }
    CallProtected(L, [&load](lua_State* L) {
        const luabind::object chunk = load();
        if (chunk.is_valid()) {
            const int top = lua_gettop(L);
            CallReported(L, chunk);
            lua_settop(L, top);
        }
    });
}

}  // namespace

void DoString(const std::string& code) {
    RunChunkReported([&code] { return LoadString(code); });
}

void RunScript(const std::string& name) {
    if (!luaState) {
        Assert(luaState);
        return;
    }
    if (scriptsEnded) {
        return;
    }
    LuaThread thread;
    {
        std::lock_guard<std::recursive_mutex> lock(LuaLock());
        bool started = false;
        EnterLua([&name, &thread, &started](lua_State* L) {
            // Raw: a script may guard its globals with a metamethod that raises errors.
            lua_pushlstring(L, name.data(), name.size());
            lua_rawget(L, LUA_GLOBALSINDEX);
            luabind::object o = TakeTop(L);
            Assert(!o || luabind::type(o) == LUA_TFUNCTION);
            if (!o) {
                o = name.find('(') != std::string::npos ? LoadString(name) : LoadFile(name);
                if (!o.is_valid()) {
                    return;
                }
            }
            thread.Start(o);
            started = true;
        });
        if (!started) {
            return;
        }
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
            // Ended scripts step no thread (the program is ending on another thread).
            if (thread.isFinished() || scriptsEnded) {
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
    ReportError("Lua error", ErrorText(L, -1), __FILE__, __LINE__);
    return 1;
}

std::string ErrorText(lua_State* L, int index, size_t limit) {
    std::string text;
    if (!ScalarText(L, index, text, limit)) {
        // error({}), error(nil): no text to show, so say what was raised. No
        // metamethod runs here: a handler must not raise in turn.
        text = std::string("error object is a ") + luaL_typename(L, index) + " value";
    }
    return text;
}

std::string ErrorLine(const std::string& head, lua_State* L, int index) {
    return head + ErrorText(L, index, RoomLeft(Checks::kMessageLimit, head.size()));
}

bool ScalarText(lua_State* L, int index, std::string& text, size_t limit) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING: {
            // Cut before it is copied: a report's work grows with its bound only.
            size_t length = 0;
            const char* s = lua_tolstring(L, index, &length);
            text = TextLimits::Cut(s, length, limit);
            return true;
        }
        case LUA_TNUMBER: {
            char buffer[LUAI_MAXNUMBER2STR];
            lua_number2str(buffer, lua_tonumber(L, index));
            text = buffer;
            return true;
        }
        default:
            return false;
    }
}

void PushErrorHandler(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
}

int PcallReported(lua_State* L, int handler, int nargs, int nresults) {
    if (scriptsEnded) {
        lua_pop(L, nargs + 1);
        for (int n = 0; n < nresults; ++n) {
            lua_pushnil(L);
        }
        return 0;
    }
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status != 0 && status != LUA_ERRRUN) {
        // Lua runs no message handler for a memory error, nor for an error met while
        // handling one.
        ErrorHandler(L);
    }
    return status;
}

void ReportLuaError(lua_State* L, const std::string& text) {
    if (!text.empty()) {
        WriteError(text);
    }
    ErrorHandler(L);
}

std::string GetStackTrace(lua_State* L, bool withLocals, size_t room) {
    if (!L) {
        return std::string();
    }
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    lua_State* const named = ReportedState();
    std::string result;
    RunTextWork([&](lua_State* W) {
        // The script thread's line ends the trace, whatever the frames take: its
        // room is kept first. A "_thread" that holds no script thread names none: the
        // trace of a report makes no report of its own.
        std::string threadLine;
        if (LuaThread* thread = LuaThread::OfState(named, W, LuaThread::CastError::Ignored)) {
            const std::string address = " = " + std::to_string(reinterpret_cast<uintptr_t>(thread));
            const size_t threadRoom = std::min(kValueTextLimit, RoomLeft(room, address.size() + 3));
            threadLine = TextLimits::Cut("In " + thread->ToString(threadRoom) + address, room);
        }
        const size_t framesRoom = RoomLeft(room, threadLine.size() + 1);
        const size_t shownRoom = RoomLeft(framesRoom, kLeftOutRoom);
        // The room the frames' lines took: their bytes, and the locals they left out.
        size_t used = 0;
        size_t leftOut = 0;
        // The call of the last frame met that is no lost tail call (which has none).
        int lastCall = RunningCall(L) + 1;
        lua_Debug ar;
        for (int level = 0; lua_getstack(L, level, &ar); ++level) {
            lastCall = ar.i_ci > 0 ? ar.i_ci : lastCall;
            if (IsEngineFrame(L, ar.i_ci)) {
                continue;  // the engine's own way in, or its handler: no frame of the script's
            }
            std::string frame;
            const bool shown = used < shownRoom && lua_getinfo(L, "Sln", &ar);
            if (shown) {
                frame = ar.short_src;
                if (ar.currentline >= 0) {
                    frame += "(" + std::to_string(ar.currentline) + ")";
                }
                frame += ": ";
            }
            // A frame is shown only with room for some of its function's name.
            const size_t nameRoom = RoomLeft(shownRoom, used + 1 + frame.size());
            if (!shown || nameRoom <= kLeftOutRoom / 2) {
                // This frame and those below it, but for the engine's own.
                leftOut = LevelsFrom(L, level) - EngineFramesBelow(L, lastCall);
                break;
            }
            if (ar.name) {
                frame += TextLimits::Cut(ar.name, std::strlen(ar.name),
                                         std::min(kValueTextLimit, nameRoom));
            }
            if (!result.empty()) {
                result += "\n";
            }
            result += frame;
            used += 1 + frame.size();
            if (withLocals) {
                const SpentText locals = LocalsText(L, &ar, W, RoomLeft(shownRoom, used));
                if (!locals.text.empty()) {
                    result += "\n" + locals.text;
                }
                used += locals.spent;
            }
        }
        if (leftOut > 0) {
            if (!result.empty()) {
                result += "\n";
            }
            result += TextLimits::LeftOut(leftOut, "frame", "frames");
        }
        // A last resort: the lines above keep to their rooms themselves.
        result = TextLimits::Cut(result, framesRoom);
        if (!threadLine.empty()) {
            if (!result.empty()) {
                result += "\n";
            }
            result += threadLine;
        }
    });
    return result;
}

namespace {

struct ProtectedCall {
    int (*function)(lua_State*);
    void* data;
    bool ran = false;
};

// Inside lua_cpcall, which catches what setting the protected call up may raise.
// The function is the work of a CallProtected, with its data as argument 1; a C++
// exception of it becomes a Lua error with its text, reported as any other.
int CallProtectedInside(lua_State* L) {
    auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
    try {
        call->ran = CallProtected(L, [call](lua_State* L) {
            lua_pushlightuserdata(L, call->data);
            Core::CallAsLuaFunction(call->function, L);
        });
    } catch (Core::LuaError) {
        throw;
    } catch (...) {
        // Only a report that fails in turn (no memory for its text) throws here, and
        // Lua's catch must not see it.
    }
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
    if (lua_cpcall(L, &CallProtectedInside, &call) != 0) {
        ErrorHandler(L);  // no memory to set the call up
    }
    lua_settop(L, top);
    return call.ran;
}

bool CallProtected(lua_State* L, LuaWork work) {
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 3)) {
        ReportError("Lua error", "stack overflow", __FILE__, __LINE__);
        return false;
    }
    EntryCall call{work, nullptr};
    PushErrorHandler(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, entryRef);
    lua_pushlightuserdata(L, &call);
    const int status = lua_pcall(L, 1, 0, top + 1);
    if (status != 0 && status != LUA_ERRRUN) {
        // A memory error, or an error of the handler itself, ran no handler.
        ErrorHandler(L);
    }
    lua_settop(L, top);
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
    return status == 0;
}

bool EnterLua(LuaWork work) {
    lua_State* L = currentState;
    if (L == nullptr) {
        return false;
    }
    if (lua_status(L) != 0) {
        // A coroutine that is not running (a script thread's that has just ended)
        // runs nothing: the work goes to the main state.
        L = luaState;
    }
    if (InsideScriptCall(L)) {
        work(L);
        return true;
    }
    return CallProtected(L, work);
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
    if (scriptsEnded) {
        return;  // a full collection would run the finalizers all the same
    }
    // The collection's errors (a finalizer that raises, no memory) are reported
    // and stop here: its callers are native code that goes on.
    if (lua_cpcall(L, &CollectAll, nullptr) != 0) {
        ErrorHandler(L);
        lua_pop(L, 1);
    }
}

namespace {

// Steps the collector to the end of its cycle: once a finalizer has raised in the
// finalizing phase, the ones still queued behind it run, and no new cycle begins.
int FinishCycle(lua_State* L) {
    while (lua_gc(L, LUA_GCSTEP, 0) == 0) {
    }
    return 0;
}

}  // namespace

void CollectAllGarbage() {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    lua_State* L = luaState;
    if (L == nullptr || scriptsEnded) {
        return;
    }
    // Always kGarbageCollections of them. Lua 5.1 frees what a full collection
    // finalizes only in the next one, so a value that only a finalized value held, or
    // that a finalizer let go, takes one more collection to be finalized in turn. No
    // sign shows that a collection ran no finalizer: finalizers run with the debug
    // hooks off, and a collection whose finalizers all stored their values again
    // (and let go of nothing but values with finalizers) may free and allocate
    // nothing, as one that found no garbage does. So every collection runs: every
    // value that a chain of up to kGarbageCollections finalizers reaches is
    // finalized, whatever those finalizers store again.
    //
    // Each collection, and each finish of its cycle after a finalizer raised, is a
    // protected call of its own, made on no Lua frame, so that a report shows the
    // finalizer's error alone; lua_cpcall makes its function inside the protected
    // call, so that out of memory there is reported too. An error is one
    // finalizer's, which ran and is off the queue.
    for (int pass = 0; pass < kGarbageCollections; ++pass) {
        bool raised = lua_cpcall(L, &CollectAll, nullptr) != 0;
        while (raised) {
            ErrorHandler(L);
            lua_pop(L, 1);
            raised = lua_cpcall(L, &FinishCycle, nullptr) != 0;
        }
    }
}

void EndScripts() {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    scriptsEnded = true;
    if (luaState) {
        // Allocations no longer start collection steps, whose finalizers are scripts.
        lua_gc(luaState, LUA_GCSTOP, 0);
    }
}

bool ScriptsEnded() {
    return scriptsEnded;
}

}  // namespace Script

std::string utils::ToString(const luabind::object& value) {
    if (!Script::GetMainState() || !value.is_valid()) {
        return std::string();
    }
    std::string text;
    Script::RunTextWork([&value, &text](lua_State* W) {
        if (lua_checkstack(W, 1)) {
            value.push(W);
            Script::ScalarText(W, -1, text);
            lua_pop(W, 1);
        }
    });
    return text;
}

void Include(const std::string& path) {
    Script::RunChunkReported([&path] { return Script::LoadFile(path); });
}
