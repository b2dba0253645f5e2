// Calls from Lua into the display list's classes.
//
// BM_LuaMethodVsPlainFunction: a Lua loop calling a sprite's "getPosition" through
//   its "flash" class, beside the same loop calling a plain Lua C function that
//   makes the same native call on the object (passed as a light user value) after
//   the same argument checks.
// BM_LuaFieldWriteVsPlainFunction: the same for writing the field "x" (read the
//   position, write it back with the new x) against a plain C function doing that.
// Both print nanoseconds per call and their ratio (bench/SideBySide.h); the
// project's goal is within 3 times the plain call. "getPosition" and "x" are among
// the members that skip luabind's overload dispatch
// (src/Flash/lua/FlashLuaFastMembers.h); the lookup through luabind's
// __index and __newindex remains.
#include <benchmark/benchmark.h>

#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "SideBySide.h"

namespace {

constexpr int kCalls = 1000;

// The plain functions check their arguments as the binding does (their count,
// an object as the first, a number as the second) and raise an error otherwise.
IFlashDisplayObject* PlainObjectArgument(lua_State* L, int count) {
    if (lua_gettop(L) != count || lua_type(L, 1) != LUA_TLIGHTUSERDATA) {
        luaL_error(L, "bad arguments");
    }
    return static_cast<IFlashDisplayObject*>(lua_touserdata(L, 1));
}

int PlainGetPosition(lua_State* L) {
    IFlashDisplayObject* object = PlainObjectArgument(L, 1);
    float x, y;
    object->getPosition(x, y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int PlainSetX(lua_State* L) {
    IFlashDisplayObject* object = PlainObjectArgument(L, 2);
    const float value = static_cast<float>(luaL_checknumber(L, 2));
    float x, y;
    object->getPosition(x, y);
    object->setPosition(value, y);
    return 0;
}

// A Lua state with the display-object classes, the globals "object" (a "flash"
// value) and "raw" (the same object as a light user value), the two plain
// functions, and the four loops as global functions.
class LuaBench {
public:
    LuaBench() : _sprite(CreateStandAloneObject<CPrototype<FlashSprite>>()) {
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        BindFlashDisplayObjects(L);
        IFlashDisplayObject* object = static_cast<IFlashSprite*>(_sprite);
        luabind::globals(L)["object"] = object;
        lua_pushlightuserdata(L, object);
        lua_setglobal(L, "raw");
        lua_register(L, "plainGetPosition", &PlainGetPosition);
        lua_register(L, "plainSetX", &PlainSetX);
        const std::string n = std::to_string(kCalls);
        luaL_dostring(L, ("function methodLoop() local o = object for i = 1, " + n +
                          " do local x, y = o:getPosition() end end\n"
                          "function plainGetLoop() local o, f = raw, plainGetPosition for i = 1, " +
                          n +
                          " do local x, y = f(o) end end\n"
                          "function fieldLoop() local o = object for i = 1, " +
                          n +
                          " do o.x = i end end\n"
                          "function plainSetLoop() local o, f = raw, plainSetX for i = 1, " +
                          n + " do f(o, i) end end\n")
                             .c_str());
    }
    ~LuaBench() {
        lua_close(L);
        static_cast<IFlashSprite*>(_sprite)->release();
    }

    void Run(const char* loop) {
        lua_getglobal(L, loop);
        lua_call(L, 0, 0);
    }

private:
    lua_State* L;
    CPrototype<FlashSprite>* _sprite;
};

// The engine loop beside the reference loop, alternately.
void RunLoopsSideBySide(benchmark::State& state, const char* engineLoop,
                        const char* referenceLoop) {
    LuaBench lua;
    benchside::SideBySide side(state, kCalls, benchside::Clock::ThreadCpu);
    for (auto _ : state) {
        side.Engine([&] { lua.Run(engineLoop); });
        side.Reference([&] { lua.Run(referenceLoop); });
    }
    side.Report();
}

void BM_LuaMethodVsPlainFunction(benchmark::State& state) {
    RunLoopsSideBySide(state, "methodLoop", "plainGetLoop");
}
BENCHMARK(BM_LuaMethodVsPlainFunction)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LuaFieldWriteVsPlainFunction(benchmark::State& state) {
    RunLoopsSideBySide(state, "fieldLoop", "plainSetLoop");
}
BENCHMARK(BM_LuaFieldWriteVsPlainFunction)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
