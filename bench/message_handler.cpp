// A layer's or a "lua:" message's Lua handler called by native code, as the screen
// calls it: outside any script's call.
//
// BM_LuaMessageHandlerVsPcall: LuaHandlerFunc::Call of a global Lua function that
//   counts its calls, with one message: the engine's protected call, the handler's
//   lookup through the globals, the message's value and the call with its message
//   handler. The reference is a bare protected call of the same function from the
//   same state: the global's lookup, the message's value (luabind's, as the
//   engine's) and lua_pcall with no message handler. Prints nanoseconds of thread
//   CPU time per call and their ratio (bench/SideBySide.h).
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include <boost/intrusive_ptr.hpp>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "BenchLua.h"
#include "SideBySide.h"

namespace {

constexpr int kCalls = 1000;

const char* const kHandler = R"lua(
handled = 0
function onBenchMessage(message) handled = handled + 1 end
)lua";

using benchside::EngineLuaState;
using benchside::RunLua;

double Handled(lua_State* L) {
    lua_getglobal(L, "handled");
    const double handled = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return handled;
}

void BM_LuaMessageHandlerVsPcall(benchmark::State& state) {
    lua_State* L = EngineLuaState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    std::string error;
    if (!RunLua(L, kHandler, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const boost::intrusive_ptr<MessageFunc> handler(new LuaHandlerFunc("onBenchMessage"));
    const Message message("pressed", "ok");
    int failed = 0;

    benchside::SideBySide side(state, kCalls, benchside::Clock::ThreadCpu);
    for (auto _ : state) {
        side.Engine([&] {
            for (int i = 0; i < kCalls; ++i) {
                handler->Call(message);
            }
        });
        side.Reference([&] {
            for (int i = 0; i < kCalls; ++i) {
                const int top = lua_gettop(L);
                lua_getglobal(L, "onBenchMessage");
                luabind::object(L, message).push(L);
                failed += lua_pcall(L, 1, 0, 0) != 0;
                lua_settop(L, top);
            }
        });
    }
    side.Report();
    // Both paths reach the handler every time.
    const double expected = 2.0 * kCalls * static_cast<double>(state.iterations());
    if (failed != 0 || Handled(L) != expected) {
        state.SkipWithError("a handler call failed");
    }
    RunLua(L, "onBenchMessage, handled = nil", error);
}

}  // namespace

BENCHMARK(BM_LuaMessageHandlerVsPcall)->UseManualTime()->Unit(benchmark::kMicrosecond);
