// Every script error is reported once, with Lua's message: a memory error of a code
// string, a file or a message handler that native code runs (no message handler
// runs for one).
#include <functional>
#include <string>
#include <utility>

#include <lua.hpp>

#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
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
        int tries = 0;
        for (bool failed = true; failed && tries < 400; ++tries) {
            SCOPED_TRACE(std::string(entry.first) + ", allocation " + std::to_string(tries));
            RunLua("allocated = nil");
            testsupport::ReportRecorder reports;
            {
                testsupport::FailingAllocator allocator(L);
                allocator.Arm(tries);
                entry.second();
                failed = allocator.Failed();
            }
            ASSERT_EQ(reports.Count(), failed ? 1u : 0u) << reports.Last().text;
            if (failed) {
                EXPECT_EQ(reports.Last().title, "Lua error");
                EXPECT_EQ(reports.Last().message, "not enough memory");
            } else {
                EXPECT_EQ(GlobalNumber("allocated"), 8.0);
            }
        }
        EXPECT_GT(tries, 10) << entry.first;
        EXPECT_LT(tries, 400) << entry.first;
    }
    RunLua("onAllocating, allocated = nil");
}

}  // namespace
}  // namespace scripttest
