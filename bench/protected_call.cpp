// The engine's own protected call around native work that enters Lua, made from
// native code that no script started (as the frame makes it).
//
// BM_CallProtectedVsPcall: Script::CallProtected on the main state with work that
//   does nothing, beside a bare protected call of the same shape: the message
//   handler and a C function that does nothing pushed from the registry, one light
//   user value as its argument, lua_pcall and the stack reset.
// BM_EnterLuaVsPcall: the same through Script::EnterLua, which first asks whether
//   a script's call is running (it is not, so it makes the protected call).
// Both print nanoseconds of thread CPU time per call and their ratio
// (bench/SideBySide.h).
#include <benchmark/benchmark.h>

#include <mutex>

#include <lua.hpp>

#include "Core/Script.h"
#include "SideBySide.h"

namespace {

constexpr int kCalls = 1000;

int DoNothing(lua_State*) {
    return 0;
}

// The bare protected call's two functions, held in the registry as the engine
// holds its own.
class BarePcall {
public:
    explicit BarePcall(lua_State* L) : L(L) {
        lua_pushcfunction(L, &Script::ErrorHandler);
        _handler = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushcfunction(L, &DoNothing);
        _function = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~BarePcall() {
        luaL_unref(L, LUA_REGISTRYINDEX, _function);
        luaL_unref(L, LUA_REGISTRYINDEX, _handler);
    }
    BarePcall(const BarePcall&) = delete;
    BarePcall& operator=(const BarePcall&) = delete;

    bool operator()() {
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _function);
        lua_pushlightuserdata(L, this);
        const int status = lua_pcall(L, 1, 0, top + 1);
        lua_settop(L, top);
        return status == 0;
    }

private:
    lua_State* const L;
    int _handler = LUA_NOREF;
    int _function = LUA_NOREF;
};

template <class Entry>
void RunSideBySide(benchmark::State& state, Entry&& entry) {
    Script::Init();
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    BarePcall bare(L);
    int works = 0;
    bool failed = false;
    auto work = [&works](lua_State*) { ++works; };

    benchside::SideBySide side(state, kCalls, benchside::Clock::ThreadCpu);
    for (auto _ : state) {
        side.Engine([&] {
            for (int i = 0; i < kCalls; ++i) {
                failed |= !entry(L, work);
            }
        });
        side.Reference([&] {
            for (int i = 0; i < kCalls; ++i) {
                failed |= !bare();
            }
        });
    }
    side.Report();
    if (failed || works != kCalls * state.iterations()) {
        state.SkipWithError("a protected call did not run its work");
    }
}

void BM_CallProtectedVsPcall(benchmark::State& state) {
    RunSideBySide(
        state, [](lua_State* L, Script::LuaWork work) { return Script::CallProtected(L, work); });
}
BENCHMARK(BM_CallProtectedVsPcall)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EnterLuaVsPcall(benchmark::State& state) {
    RunSideBySide(state, [](lua_State*, Script::LuaWork work) { return Script::EnterLua(work); });
}
BENCHMARK(BM_EnterLuaVsPcall)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
