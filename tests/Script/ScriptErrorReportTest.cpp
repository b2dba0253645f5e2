// Every script error is reported once, with Lua's message: a memory error of a code
// string, a file or a message handler that native code runs (no message handler
// runs for one); a memory error of a registry reference made while a coroutine runs
// reaches the script's own pcall. Making a report makes no report of its own and
// cannot be changed by a script: a "_thread" that holds no script thread names no
// thread, and texts call the base library's tostring whatever the globals hold.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaError.h"
#include "Core/LuaRef.h"
#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "Core/VariableSet.h"
#include "ScriptFixture.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

using ScriptErrorReportTest = ScriptTest;

// Builds a few tables, so that running it allocates as well as compiling it.
const char* const kAllocatingBody = "local t = {} for i = 1, 8 do t[i] = {i} end allocated = #t";

TEST_F(ScriptErrorReportTest, EveryMemoryErrorOfANativeEntryIsReportedOnce) {
    lua_State* L = Lua();
    WriteScript("allocating.lua", kAllocatingBody);
    RunLua(std::string("function onAllocating(message) ") + kAllocatingBody + " end");
    const boost::intrusive_ptr<MessageFunc> handler(new LuaHandlerFunc("onAllocating"));
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"a code string", [] { Script::DoString(kAllocatingBody); }},
        {"a file included by native code", [] { Include("allocating.lua"); }},
        {"a lua: message handler", [&handler] { handler->Call(Message("pressed")); }},
    };
    for (const auto& entry : entries) {
        // Each try fails one more allocation of the run, until the run needs no more.
        testsupport::AllocationSweep sweep(L, 400);
        while (sweep.Next()) {
            SCOPED_TRACE(std::string(entry.first) + ", " + sweep.Name());
            RunLua("allocated = nil");
            testsupport::ReportRecorder reports;
            sweep.Run(entry.second);
            ASSERT_EQ(reports.Count(), sweep.Failed() ? 1u : 0u) << reports.Last().text;
            if (sweep.Failed()) {
                EXPECT_EQ(reports.Last().title, "Lua error");
                EXPECT_EQ(reports.Last().message, "not enough memory");
            } else {
                EXPECT_EQ(GlobalNumber("allocated"), 8.0);
            }
        }
        EXPECT_GT(sweep.Tries(), 10) << entry.first;
        EXPECT_LT(sweep.Tries(), 400) << entry.first;
    }
    RunLua("onAllocating, allocated = nil");
}

// sweepCalls(calls, rounds): `rounds` times, each call (given the name "kept<round>")
// is tried with its first, second, ... allocation failed until a try fails none.
// Counts the tries in `tries`, and keeps in `wrong` each that did not raise "not
// enough memory" to the pcall; sets `done` at its end.
const char kSweepCalls[] =
    "function sweepCalls(calls, rounds)\n"
    "  for i = 1, rounds do\n"
    "    local name = 'kept' .. i\n"
    "    for c, call in ipairs(calls) do\n"
    "      for k = 0, 20 do\n"
    "        failalloc(k)\n"
    "        local ok, err = pcall(call, name)\n"
    "        local failed = allocfailed()\n"
    "        failalloc(-1)\n"
    "        if not failed then break end\n"
    "        tries = tries + 1\n"
    "        if ok or err ~= 'not enough memory' then\n"
    "          wrong[#wrong + 1] = c .. ' ' .. i .. ' ' .. k .. ': ' .. tostring(err)\n"
    "        end\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  done = 'yes'\n"
    "end";

TEST_F(ScriptErrorReportTest, ARegistryReferenceMadeWhileACoroutineRunsRaisesItsMemoryErrorThere) {
    // A variable set keeps Lua values through references of the main state, and
    // gives one back through another; enough are kept that the registry grows. Out
    // of memory while a coroutine runs, the failure reaches the script's own pcall
    // with its message, and nothing else hears of it.
    lua_State* L = Lua();
    testsupport::FailingAllocator allocator(L);
    RunLua(std::string(kSweepCalls) +
           "\n"
           "function sweepReferences()\n"
           "  local set, value = VariableSet(), {}\n"
           "  sweepCalls({\n"
           "    function(name) set:setLuaObject(name, value) end,\n"
           "    function(name) return set:getLuaObject(name) end,\n"
           "  }, 300)\n"
           "end");
    for (const char* run : {"coroutine.wrap(sweepReferences)()", "RunLuaThread(sweepReferences)"}) {
        SCOPED_TRACE(run);
        testsupport::ReportRecorder reports;
        RunLua(std::string("tries, wrong, done = 0, {}, nil\n") + run +
               "\nwrong = table.concat(wrong, '; ')");
        EXPECT_EQ(GlobalString("done"), "yes");
        EXPECT_EQ(GlobalString("wrong"), "");
        EXPECT_GT(GlobalNumber("tries"), 0.0);
        EXPECT_EQ(reports.Count(), 0u) << reports.Last().text;
    }
    RunLua("sweepCalls, sweepReferences, tries, wrong, done = nil");
}

// Kept by keepReference(): holds made from one value kept in advance, so that the
// only references the call makes are LuaRef's own.
luabind::object heldValue;
std::vector<LuaRef> keptReferences;

int KeepReference(lua_State*) {
    keptReferences.emplace_back(heldValue);
    return 0;
}

TEST_F(ScriptErrorReportTest, AHoldMadeWhileACoroutineRunsRaisesItsMemoryErrorThere) {
    // A LuaRef made from a value kept in advance makes one reference of the main
    // state and nothing else; enough are made that the registry grows. Out of memory
    // while a coroutine runs, the failure reaches the script's own pcall.
    lua_State* L = Lua();
    lua_newtable(L);
    heldValue = luabind::object(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    lua_register(L, "keepReference", &Core::LuaFunction<&KeepReference>);
    testsupport::FailingAllocator allocator(L);
    RunLua(std::string(kSweepCalls) +
           "\n"
           "tries, wrong, done = 0, {}, nil\n"
           "coroutine.wrap(function() sweepCalls({keepReference}, 600) end)()\n"
           "wrong = table.concat(wrong, '; ')");
    EXPECT_EQ(GlobalString("done"), "yes");
    EXPECT_EQ(GlobalString("wrong"), "");
    EXPECT_GT(GlobalNumber("tries"), 0.0);
    keptReferences.clear();
    heldValue = luabind::object();
    RunLua("sweepCalls, keepReference, tries, wrong, done = nil");
}

TEST_F(ScriptErrorReportTest, AGlobalThreadThatHoldsNoScriptThreadAddsNoReport) {
    for (const char* value : {"1", "{}", "'text'", "newproxy(false)"}) {
        SCOPED_TRACE(value);
        RunLua(std::string("_thread = ") + value);
        testsupport::ReportRecorder reports;
        RunLua("local kept = 'a local'\nerror('plain failure', 0)");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message, "plain failure");
        EXPECT_NE(reports.Last().text.find("kept = \"a local\""), std::string::npos)
            << reports.Last().text;
        EXPECT_EQ(reports.Last().text.find("In Thread("), std::string::npos) << reports.Last().text;
        // "Thread" itself still reports the failed cast, and answers nil.
        reports.Clear();
        RunLua("current = tostring(Thread())");
        EXPECT_EQ(GlobalString("current"), "nil");
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(Logged("LUA: Cast error: unable to make cast"));
    }
    RunLua("_thread, current = nil");
}

TEST_F(ScriptErrorReportTest, TextsCallTheBaseTostringWhateverTheGlobalsHold) {
    // A __tostring that runs while a text is made replaces the globals of the state it
    // runs on; a script replaces the global tostring. Later texts are as before.
    lua_State* L = Lua();
    RunLua(
        "savedTostring = tostring\n"
        "blanking = newproxy(true)\n"
        "getmetatable(blanking).__tostring = function() setfenv(0, {}) return 'blanking' end");
    for (const char* failing :
         {"local value = blanking\nerror('first', 0)", "error('after the blanking', 0)",
          "tostring = function() return 'replaced' end\nerror('third', 0)"}) {
        SCOPED_TRACE(failing);
        testsupport::ReportRecorder reports;
        RunLua(std::string("local number, flag = 42, true\n") + failing);
        ASSERT_EQ(reports.Count(), 1u);
        const std::string& text = reports.Last().text;
        EXPECT_NE(text.find("number = 42\n  > flag = true"), std::string::npos) << text;
        EXPECT_EQ(text.find("replaced"), std::string::npos) << text;
    }
    VariableSet set;
    set.setLuaObject("n", luabind::object(L, 5));
    EXPECT_EQ(set.ToString(), "VariableSet(n = 5, )");
    RunLua("tostring = savedTostring\nsavedTostring, blanking = nil");
}

}  // namespace
}  // namespace scripttest
