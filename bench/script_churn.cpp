// Scripts that make bound objects and drop them, with the collections that free
// them: the cost of what a value of a bound class carries from its push to its
// finalizer, which calls on values pushed once (bench_flash_lua) do not show.
//
// BM_ValueChurnVsTables: a cycle makes and drops 2,000 "IPoint" and 2,000 "FPoint"
//   values through their constructors, while Lua's collector steps as it allocates
//   (nothing forces a collection): their holders and finalizers.
// BM_DisplayChurnVsTables/groups:40: a cycle, run as one step of a script thread,
//   makes 200 display objects with "CreateFlashSprite" (40 groups of a sprite with
//   4 sprites under it, each group under a root sprite) and takes plain values of
//   them from the display list: the one "addChild" hands back, "getChildAt" and
//   "getParent" for each (600); every other object gets a handler bound with
//   fQuery(...):bind and a TouchEvent sent with :send, and the handler keeps its
//   object, the event and e.target (140 calls a cycle: 40 of the touches also
//   reach the handler of their group; 420 values); a Thread() value for every
//   20th object and one for the thread's wait (11). Each group with the values of
//   its objects is kept for 1 to 5 cycles, then taken off the root (with the
//   value "removeChild" hands back, 40 a cycle) and dropped; after each cycle
//   the engine's display-object collection (CleanupAllCleanables: a full Lua
//   collection, then the collector's passes) frees what was dropped.
// BM_DisplayChurnVsTables/groups:160: the same with 160 groups (800 objects a
//   cycle), whose garbage is enough for the freed top of the C library's heap to
//   pass its trim threshold as a fresh process has it.
//
// The reference of each is the same script text in a plain Lua state (no luabind)
// where those functions are Lua functions over plain tables: points are tables
// {x, y}; sprites are tables with a list of children and a parent, fQuery a
// one-object selection whose send calls the bound handler of the object and of its
// ancestors, TouchEvent a table, Thread() a table around the running coroutine whose
// Wait yields; the same counts and the same keeping. The value case lets that
// state's collector step the same way; the display case resumes a coroutine for
// its cycle and then runs a full Lua collection of that state.
//
// Reported (bench/SideBySide.h): engine_ns and reference_ns, thread CPU time a
// cycle (medians), and their ratio. The display case also gives the minor page
// faults a cycle of each (engine_faults, reference_faults: getrusage before and
// after, the mean over the cycles); the C library's thresholds decide them, so it
// is measured as a fresh process starts and with the trim threshold raised, as in
// a long-running game: GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864
// (docs/BENCHMARKS.md).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <mutex>
#include <string>

#include <lua.hpp>

#include "Core/LuaApi.h"
#include "Core/LuaThread.h"
#include "Core/Script.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "BenchLua.h"
#include "SideBySide.h"

namespace {

// Both scripts are run as they are by the engine and by the reference.
const char* const kValueChurnScript = R"lua(
function valueChurnCycle()
    for i = 1, 2000 do
        local p = IPoint(i, -i)
        local q = FPoint(i, 0.5)
    end
    valueChurnCycles = valueChurnCycles + 1
end
valueChurnCycles = 0
)lua";

const char* const kValueReferenceApi = R"lua(
function IPoint(x, y) return {x = x, y = y} end
FPoint = IPoint
)lua";

// The handler calls a cycle of so many groups: a touch goes to every other object
// (of each two groups' ten objects, to five: one group's own sprite and two sprites
// of each group), and the two sent to the sprites of a group whose own sprite has a
// handler reach that handler too.
double HandlerCallsPerCycle(int groups) {
    return groups / 2 * 7.0;
}
// Cycles run before the timed ones (after them every keeping slot of the display
// case holds its groups).
constexpr int kWarmUpCycles = 5;

const char* const kDisplayChurnScript = R"lua(
local kGroups, kLeaves, kKeep = churnGroups, 4, 5
churn = {cycles = 0, handled = 0, slots = {{}, {}, {}, {}, {}}}
churn.root = CreateFlashSprite()

local function onTouch(object, event)
    local record = churn.pending
    record.object, record.event, record.target = object, event, event.target
    churn.handled = churn.handled + 1
end

-- Adds the new object under parent and keeps what the display list hands back.
local function take(parent, object, index)
    local record = {value = object, added = parent:addChild(object)}
    record.child = parent:getChildAt(parent:getChildrenCount() - 1)
    record.parent = record.child:getParent()
    if index % 2 == 0 then
        churn.pending = record
        fQuery(record.child):bind(TouchBegin, onTouch):send(TouchEvent(TouchBegin, index, index, 0))
    end
    if index % 20 == 0 then
        record.thread = Thread()
    end
    return record
end

function churnCycle()
    local cycle = churn.cycles
    local slot = cycle % kKeep + 1
    for _, group in ipairs(churn.slots[slot]) do
        group.removed = churn.root:removeChild(group.value)
    end
    churn.slots[slot] = {}
    local index = 0
    for g = 1, kGroups do
        index = index + 1
        local group = take(churn.root, CreateFlashSprite(), index)
        group.leaves = {}
        for l = 1, kLeaves do
            index = index + 1
            group.leaves[l] = take(group.value, CreateFlashSprite(), index)
        end
        -- Kept 1 to 5 cycles: dropped at the start of cycle + keep.
        local keep = g % kKeep + 1
        local dropSlot = churn.slots[(cycle + keep) % kKeep + 1]
        dropSlot[#dropSlot + 1] = group
    end
    churn.pending = nil
    churn.cycles = cycle + 1
end

function churnThreadBody()
    while true do
        churnCycle()
        Thread():Wait(0)
    end
end
)lua";

const char* const kDisplayReferenceApi = R"lua(
local Sprite = {}
Sprite.__index = Sprite
function CreateFlashSprite() return setmetatable({children = {}}, Sprite) end
function Sprite:addChild(child)
    local children = self.children
    children[#children + 1] = child
    child.parent = self
    return child
end
function Sprite:getChildAt(index) return self.children[index + 1] end
function Sprite:getChildrenCount() return #self.children end
function Sprite:getParent() return self.parent end
function Sprite:removeChild(child)
    local children = self.children
    for i = 1, #children do
        if children[i] == child then
            table.remove(children, i)
            child.parent = nil
            return child
        end
    end
end

local Selection = {}
Selection.__index = Selection
function fQuery(object) return setmetatable({object}, Selection) end
function Selection:bind(type, handler)
    local object = self[1]
    local handlers = object.handlers
    if not handlers then
        handlers = {}
        object.handlers = handlers
    end
    handlers[type] = handler
    return self
end
function Selection:send(event)
    local object = self[1]
    event.target = object
    while object do
        local handlers = object.handlers
        local handler = handlers and handlers[event.type]
        if handler then handler(object, event) end
        object = object.parent
    end
    return self
end

TouchBegin = "touchBegin"
function TouchEvent(type, touchId, x, y)
    return {type = type, touchId = touchId, globalX = x, globalY = y}
end

local ThreadValue = {}
ThreadValue.__index = ThreadValue
function ThreadValue:Wait(seconds) coroutine.yield() end
function Thread() return setmetatable({coroutine = coroutine.running()}, ThreadValue) end
)lua";

const char* const kDisplayReferenceDriver = R"lua(
local thread = coroutine.create(churnThreadBody)
function churnStep()
    local ok, message = coroutine.resume(thread)
    if not ok then error(message, 0) end
end
)lua";

long MinorFaults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

using benchside::EngineLuaState;
using benchside::RunLua;
using benchside::Succeeded;

// Calls the global function of L with no arguments (false and the message in
// error if it fails).
bool CallLua(lua_State* L, const char* function, std::string& error) {
    lua_getglobal(L, function);
    return Succeeded(L, lua_pcall(L, 0, 0, 0), error);
}

// The number in the field of a global table (or the global itself when field is
// null).
double GlobalNumber(lua_State* L, const char* global, const char* field = nullptr) {
    lua_getglobal(L, global);
    if (field != nullptr) {
        lua_getfield(L, -1, field);
        lua_remove(L, -2);
    }
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// A plain Lua state with the standard libraries, closed with its owner.
class ReferenceLuaState {
public:
    ReferenceLuaState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~ReferenceLuaState() { lua_close(L); }
    ReferenceLuaState(const ReferenceLuaState&) = delete;
    ReferenceLuaState& operator=(const ReferenceLuaState&) = delete;

    lua_State* const L;
};

void BM_ValueChurnVsTables(benchmark::State& state) {
    lua_State* engine = EngineLuaState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    ReferenceLuaState reference;
    std::string error;
    if (!RunLua(engine, kValueChurnScript, error) ||
        !RunLua(reference.L, kValueReferenceApi, error) ||
        !RunLua(reference.L, kValueChurnScript, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpCycles; ++i) {
        CallLua(engine, "valueChurnCycle", error);
        CallLua(reference.L, "valueChurnCycle", error);
    }

    benchside::SideBySide side(state, 1, benchside::Clock::ThreadCpu);
    for (auto _ : state) {
        side.Engine([&] { CallLua(engine, "valueChurnCycle", error); });
        side.Reference([&] { CallLua(reference.L, "valueChurnCycle", error); });
    }
    side.Report();

    const double cycles = double(kWarmUpCycles) + double(state.iterations());
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
    } else if (GlobalNumber(engine, "valueChurnCycles") != cycles ||
               GlobalNumber(reference.L, "valueChurnCycles") != cycles) {
        state.SkipWithError("a script did not run every cycle");
    }
    RunLua(engine, "valueChurnCycle = nil; valueChurnCycles = nil", error);
    Script::CollectGarbage();
}
BENCHMARK(BM_ValueChurnVsTables)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DisplayChurnVsTables(benchmark::State& state) {
    lua_State* engine = EngineLuaState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    const size_t objectsBefore = FlashMarkSweep::getObjectCount();
    const int groups = static_cast<int>(state.range(0));
    const std::string setGroups = "churnGroups = " + std::to_string(groups);
    ReferenceLuaState reference;
    std::string error;
    if (!RunLua(engine, setGroups.c_str(), error) ||
        !RunLua(reference.L, setGroups.c_str(), error) ||
        !RunLua(engine, kDisplayChurnScript, error) ||
        !RunLua(engine, "churnThread = SpawnLuaThread(churnThreadBody)", error) ||
        !RunLua(reference.L, kDisplayReferenceApi, error) ||
        !RunLua(reference.L, kDisplayChurnScript, error) ||
        !RunLua(reference.L, kDisplayReferenceDriver, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // One engine cycle: the script thread's step, then the display-object
    // collection, as a frame runs them.
    auto engineCycle = [] {
        GlobalLuaThreadManager().Update(0.0f);
        CleanupAllCleanables();
    };
    auto referenceCycle = [&] {
        CallLua(reference.L, "churnStep", error);
        lua_gc(reference.L, LUA_GCCOLLECT, 0);
    };
    for (int i = 0; i < kWarmUpCycles; ++i) {
        engineCycle();
        referenceCycle();
    }

    benchside::SideBySide side(state, 1, benchside::Clock::ThreadCpu);
    long engineFaults = 0;
    long referenceFaults = 0;
    for (auto _ : state) {
        const long start = MinorFaults();
        side.Engine(engineCycle);
        const long middle = MinorFaults();
        side.Reference(referenceCycle);
        const long end = MinorFaults();
        engineFaults += middle - start;
        referenceFaults += end - middle;
    }
    side.Report();
    const double iterations = double(state.iterations());
    state.counters["engine_faults"] = iterations > 0 ? double(engineFaults) / iterations : 0.0;
    state.counters["reference_faults"] =
        iterations > 0 ? double(referenceFaults) / iterations : 0.0;

    // Every cycle ran with all its touches handled (an error in the script thread
    // is reported by the engine and ends the thread).
    const double cycles = double(kWarmUpCycles) + iterations;
    const bool engineRan =
        GlobalNumber(engine, "churn", "cycles") == cycles &&
        GlobalNumber(engine, "churn", "handled") == cycles * HandlerCallsPerCycle(groups);
    const bool referenceRan =
        GlobalNumber(reference.L, "churn", "cycles") == cycles &&
        GlobalNumber(reference.L, "churn", "handled") == cycles * HandlerCallsPerCycle(groups);

    // The engine's objects all go with the script's values.
    RunLua(engine, "churnThread:Terminate(); churnThread = nil; churn = nil; churnGroups = nil",
           error);
    GlobalLuaThreadManager().Update(0.0f);
    CleanupAllCleanables();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
    } else if (!engineRan || !referenceRan) {
        state.SkipWithError("a script did not run every cycle");
    } else if (FlashMarkSweep::getObjectCount() != objectsBefore) {
        state.SkipWithError("display objects were left after the script dropped them");
    }
}
BENCHMARK(BM_DisplayChurnVsTables)
    ->ArgName("groups")
    ->Arg(40)
    ->Arg(160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
