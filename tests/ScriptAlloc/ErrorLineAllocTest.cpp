// The lines logged beside a script error's report carry the script's string cut
// before they are made: what they allocate keeps to the log's bounds, whatever the
// size of the string the script raised or compiled. This area is its own program
// because it replaces the global operator new with one that counts
// (Support/CountingNew.h); Lua's own allocations, the string included, are not
// counted.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include <lua.hpp>

#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "Support/CountingNew.h"
#include "Support/LuaGlobals.h"
#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

namespace {

using testsupport::AllocationCounter;

void RunLua(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    Script::DoString(code);
}

TEST(ErrorLineAllocation, ALineBesideAReportAllocatesWithinTheLogsBounds) {
    // The program's one test: the main API, then the display list's with fx.
    lua_State* L = testsupport::MainLuaWithApi();
    {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        BindFlashStageWidget(L);
    }
    const size_t big = 4 * 1024 * 1024;
    RunLua("big = string.rep('b', " + std::to_string(big) +
           ")\n"
           "function raiseBig() error(big, 0) end");
    // Code whose compiler's message holds its unfinished string whole: a string cut
    // by the end of its line.
    const std::string unfinished = "x = '" + std::string(big, 'c') + "\n";
    struct Case {
        const char* line;
        std::function<void()> setUp;
        std::function<void()> fail;  // counted
    };
    const Case cases[] = {
        {"an fx step's error in a frame (\"FX update failed: \")",
         [] { RunLua("FX(sleep(0.25) .. lua(raiseBig))"); }, [] { fx::UpdateEffects(0.25f); }},
        {"a code string that does not compile (\"Lua compile error: \")", [] {},
         [&unfinished] { Script::DoString(unfinished); }},
        {"a lua: message handler's error (\"LUA: Error in call \")",
         [] { RunLua("function failingHandler() raiseBig() end"); },
         [] { Core::CallLuaMessageHandler("failingHandler", Message("m")); }},
    };
    {
        // The counter itself is honest: an allocation of the string's size is seen.
        AllocationCounter counter;
        char* volatile block = new char[big];
        delete[] block;
        EXPECT_EQ(counter.largest(), big);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.setUp();
        testsupport::ReportRecorder reports;
        size_t largest = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
            AllocationCounter counter;
            c.fail();
            largest = counter.largest();
        }
        EXPECT_EQ(reports.Count(), 1u);
        // The report itself is the largest text made: a few times its bound at most.
        EXPECT_LT(largest, 4 * Checks::kReportLimit);
    }
    fx::ReleaseAllEffects();
    RunLua("big, raiseBig, failingHandler = nil");
}

}  // namespace
