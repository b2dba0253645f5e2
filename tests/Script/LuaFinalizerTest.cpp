// Finalizers of bound objects (a class's "__finalize") run inside Lua's collection,
// which may start in any allocation: an error of one is reported as a script error
// and goes no further, and the collection finalizes the rest. The shutdown's
// collections run every finalizer that garbage reaches.
#include <string>

#include <gtest/gtest.h>

#include "Core/Script.h"
#include "ScriptFixture.h"
#include "Support/FailingAllocator.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

struct RaisingFinalizer {
    const char* what;
    // Makes two objects whose finalizer raises the message below, and drops them.
    const char* script;
    const char* message;
    // How many of the finalizers' Lua functions ran.
    int finalized;
};
const RaisingFinalizer kRaisingFinalizers[] = {
    {"a bound class's finalizer that is no function",
     "IPoint.__finalize = 5\n"
     "local a, b = IPoint(1, 2), IPoint(3, 4)",
     "attempt to call a number value", 0},
    {"a Lua class's finalizer that raises",
     "class 'RaisingProbe'\n"
     "function RaisingProbe:__init() end\n"
     "function RaisingProbe:__finalize() finalized = finalized + 1; error('finalizer says no') "
     "end\n"
     "local a, b = RaisingProbe(), RaisingProbe()",
     "finalizer says no", 2},
    {"a finalizer property whose getter raises",
     "class 'GetterProbe'\n"
     "function GetterProbe:__init() end\n"
     "GetterProbe.__finalize = property(function() finalized = finalized + 1; error('getter says "
     "no') end)\n"
     "local a, b = GetterProbe(), GetterProbe()",
     "getter says no", 2},
    {"a finalizer set on each instance",
     "local a, b = IPoint(1, 2), IPoint(3, 4)\n"
     "a.__finalize = function() finalized = finalized + 1; error('instance says no') end\n"
     "b.__finalize = a.__finalize",
     "instance says no", 2},
    {"a finalizer that raises a table",
     "class 'TableProbe'\n"
     "function TableProbe:__init() end\n"
     "function TableProbe:__finalize() finalized = finalized + 1; error({}) end\n"
     "local a, b = TableProbe(), TableProbe()",
     "error object is a table value", 2},
    {"a finalizer that raises nil",
     "class 'NilProbe'\n"
     "function NilProbe:__init() end\n"
     "function NilProbe:__finalize() finalized = finalized + 1; error(nil) end\n"
     "local a, b = NilProbe(), NilProbe()",
     "error object is a nil value", 2},
};

TEST_F(ScriptTest, AFinalizersErrorIsReportedAndTheCollectionGoesOn) {
    Lua();
    for (const RaisingFinalizer& c : kRaisingFinalizers) {
        SCOPED_TRACE(c.what);
        testsupport::ReportRecorder reports;
        // Garbage of earlier scripts goes first, under its own finalizers.
        RunLua(std::string("collectgarbage('collect')\nfinalized = 0\n") + c.script);
        Script::CollectGarbage();
        ASSERT_EQ(reports.Count(), 2u);
        for (const Checks::Report& report : reports.Reports()) {
            EXPECT_EQ(report.title, "Lua error");
            EXPECT_NE(report.message.find(c.message), std::string::npos) << report.message;
        }
        EXPECT_EQ(GlobalNumber("finalized"), c.finalized);
        RunLua("IPoint.__finalize = nil\nafterCollection = 'ran'");
        EXPECT_EQ(GlobalString("afterCollection"), "ran");
    }
    RunLua("RaisingProbe, GetterProbe, TableProbe, NilProbe, finalized, afterCollection = nil");
}

// Garbage that is nothing but values with finalizers, each of which lets the next go:
// every collection finalizes one and frees none of what it finalizes (that is the
// next collection's), so it takes a collection for each; also when finalizers store
// their value again, so that what a collection finalizes is never freed at all.
struct FinalizerChain {
    const char* what;
    // The links of the chain whose finalizer stores its value again (kept[i] = self).
    const char* storesAgain;
};
const FinalizerChain kFinalizerChains[] = {
    {"each finalizer lets the next go", "{}"},
    {"the first also stores its value again", "{true}"},
    {"every one also stores its value again", "{true, true, true, true, true}"},
};

TEST_F(ScriptTest, CollectingAllGarbageRunsFinalizersThatOnlyFinalizersReach) {
    Lua();
    for (const FinalizerChain& c : kFinalizerChains) {
        SCOPED_TRACE(c.what);
        // Each chain counts its own finalizers, whatever is left of the one before. kept
        // has its slots already, so that a collection that runs only finalizers which
        // store their value again frees nothing at all.
        RunLua(std::string("local storesAgain = ") + c.storesAgain + R"lua(
local tally = {finalized = 0}
local kept = {false, false, false, false, false}
local chain = {}
held = {tally = tally, kept = kept, chain = chain}
for i = 1, 5 do
  local p = newproxy(true)
  getmetatable(p).__gc = function(self)
    tally.finalized = tally.finalized + 1
    if storesAgain[i] then kept[i] = self end
    chain[i + 1] = nil
  end
  chain[i] = p
end
collectgarbage('collect')
chain[1] = nil
)lua");
        Script::CollectAllGarbage();
        RunLua("finalized = held.tally.finalized");
        EXPECT_EQ(GlobalNumber("finalized"), 5);
        RunLua("held, finalized = nil");
    }
}

// Out of memory at any allocation of the shutdown's collections, each protected
// call's set-up included: reported as a script error, and the program goes on.
TEST_F(ScriptTest, CollectingAllGarbageOutOfMemoryIsReported) {
    lua_State* L = Lua();
    testsupport::AllocationSweep sweep(L, 100);
    while (sweep.Next()) {
        SCOPED_TRACE(sweep.Name());
        testsupport::ReportRecorder reports;
        sweep.Run([] { Script::CollectAllGarbage(); });
        if (sweep.Failed()) {
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(reports.Last().message, "not enough memory");
        } else {
            EXPECT_EQ(reports.Count(), 0u);
        }
    }
    EXPECT_GT(sweep.Tries(), 1);
    EXPECT_LT(sweep.Tries(), 100);
    RunLua("afterCollection = 'ran'");
    EXPECT_EQ(GlobalString("afterCollection"), "ran");
    RunLua("afterCollection = nil");
}

}  // namespace
}  // namespace scripttest
