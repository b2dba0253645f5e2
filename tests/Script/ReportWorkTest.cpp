// A report's work is bounded in steps as well as in bytes, whatever the values a
// script holds: the engine's texts of its own values (variable sets, messages, script
// threads) are made in the room they have, a table met again is not walked again,
// values whose text is empty or fails still take room, a report calls values'
// __tostring a bounded number of times, and long names are cut to the room left, so
// that the lines counting what was left out always close a cut trace. The log lines
// beside a report keep to the message's bound. The work is counted here by
// __tostring functions that count their calls.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "Core/LuaError.h"
#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "ReportText.h"
#include "ScriptFixture.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

namespace scripttest {
namespace {

using ReportWorkTest = ScriptTest;

// Values whose __tostring counts its calls in the global "calls": "counted" gives
// a text, "empty" gives none, "raising" raises.
const char kCountingValues[] =
    "calls = 0\n"
    "local function counting(text)\n"
    "  local value = newproxy(true)\n"
    "  getmetatable(value).__tostring = function()\n"
    "    calls = calls + 1\n"
    "    if text == nil then error('no text') end\n"
    "    return text\n"
    "  end\n"
    "  return value\n"
    "end\n"
    "counted, empty, raising = counting('counted'), counting(''), counting(nil)\n";

// The text after the report's "Lua stack trace:" heading.
std::string Trace(const Checks::Report& report) {
    const size_t heading = report.text.find("Lua stack trace:\n");
    return heading == std::string::npos ? std::string() : report.text.substr(heading + 17);
}

std::string LastLine(const std::string& text) {
    return text.substr(text.rfind('\n') + 1);
}

// The lua: message handler named by argument 1, called with a message as the frame
// calls one.
int CallHandler(lua_State* L) {
    Core::CallLuaMessageHandler(luaL_checkstring(L, 1), Message("handled"));
    return 0;
}

// Lua code of a function named by a 5,000-byte name that calls itself n times and
// then raises, with twenty locals named by 5,000-byte names.
std::string LongNamesCode(int depth) {
    const std::string function = "f" + std::string(5000, 'n');
    std::string names;
    std::string values;
    for (int i = 1; i <= 20; ++i) {
        names += (i > 1 ? ", l" : "l") + std::to_string(i) + std::string(5000, 'n');
        values += (i > 1 ? ", " : "") + std::to_string(i);
    }
    return "function " + function + "(n)\n  local " + names + " = " + values +
           "\n  if n == 0 then error('long names') end\n  " + function + "(n - 1)\nend\n" +
           function + "(" + std::to_string(depth) + ")\n" + function + " = nil";
}

// The log line that begins with prefix, and how many bytes c follow the prefix there.
struct CutLine {
    std::string line;
    size_t kept = 0;
};
CutLine LoggedLine(const std::string& prefix, char c) {
    for (const std::string& line : LogLines()) {
        if (line.rfind(prefix, 0) == 0) {
            const size_t end = std::min(line.find_first_not_of(c, prefix.size()), line.size());
            return CutLine{line, end - prefix.size()};
        }
    }
    ADD_FAILURE() << "no line begins with " << prefix;
    return CutLine();
}

TEST_F(ReportWorkTest, AReportsWorkKeepsToItsBoundsWhateverTheValuesHold) {
    lua_register(Lua(), "callHandler", &Core::LuaFunction<&CallHandler>);
    struct Case {
        std::string shape;
        std::string code;  // raises one error, with kCountingValues set
        std::function<void(const std::string& trace)> check;
    };
    const size_t megabyte = 1024 * 1024;
    const Case cases[] = {
        {"a variable set of big strings and counting values, held by four locals",
         "local big = string.rep('x', 256 * 1024)\n"
         "local set = VariableSet()\n"
         "for i = 1, 50 do set:setLuaObject('big' .. i, big) end\n"
         "for i = 1, 1000 do set:setLuaObject('value' .. i, counted) end\n"
         "local a, b, c = set, set, set\n"
         "error('set')",
         [](const std::string& trace) {
             EXPECT_EQ(Count(trace, "VariableSet(big1 = xxx"), 4u) << trace.substr(0, 3000);
             EXPECT_EQ(LeftOutCount(trace, "entr"), 1049);
         }},
        {"a message of big strings whose set holds counting values, held by four locals",
         "local big = string.rep('m', 256 * 1024)\n"
         "local message = Message(big, big, 7)\n"
         "for i = 1, 1000 do message:getVariables():setLuaObject('value' .. i, counted) end\n"
         "local a, b, c = message, message, message\n"
         "error('message')",
         [](const std::string& trace) {
             EXPECT_EQ(Count(trace, "Message(\"mmm"), 4u) << trace.substr(0, 3000);
             const size_t line = trace.find("\n  > a = Message(");
             ASSERT_NE(line, std::string::npos);
             const std::string shown = trace.substr(line + 1, trace.find('\n', line + 1) - line);
             EXPECT_EQ(Count(shown, " = counted") + LeftOutCount(shown, "entr"), 1000u);
         }},
        {"a script thread whose local table holds a big string and counting values",
         "local values = {big = string.rep('t', 256 * 1024)}\n"
         "for i = 1, 100 do values[i] = counted end\n"
         "RunLuaThread(function()\n"
         "  local a, b, c = Thread(), Thread(), Thread()\n"
         "  error('thread')\n"
         "end, values)",
         [](const std::string& trace) {
             // Its local table is walked once, for the thread's line that ends the
             // trace; the three locals show it as met again.
             EXPECT_EQ(GlobalNumber("calls"), 100.0);
             EXPECT_EQ(Count(trace, "local = {...})"), 3u) << trace.substr(0, 3000);
             EXPECT_NE(trace.find("\nIn Thread("), std::string::npos);
         }},
        {"empty and raising texts in 3,000 frames of ten locals",
         "function deep(n)\n"
         "  local a, b, c, d, e = empty, raising, empty, raising, empty\n"
         "  local f, g, h, i, j = raising, empty, raising, empty, raising\n"
         "  if n == 0 then error('deep') end\n"
         "  deep(n - 1)\n"
         "end\n"
         "deep(3000)\n"
         "deep = nil",
         [](const std::string& trace) {
             EXPECT_GT(LeftOutCount(LastLine(trace), "frame"), 0) << LastLine(trace);
         }},
        {"a sparse table met in a thousand slots",
         "local sparse = {}\n"
         "for i = 1, 65536 do sparse[i] = true end\n"
         "for i = 2, 65536 do sparse[i] = nil end\n"
         "sparse[1] = counted\n"
         "local slots = {}\n"
         "for i = 1, 1000 do slots[i] = sparse end\n"
         "local again = slots\n"
         "error('sparse')",
         [](const std::string& trace) {
             // Walked once, and shown as met again everywhere else.
             EXPECT_EQ(GlobalNumber("calls"), 1.0);
             EXPECT_EQ(Count(trace, "{ 1 = counted}"), 1u) << trace.substr(0, 3000);
             EXPECT_GT(Count(trace, "{...}"), 100u);
         }},
        {"a function and its locals named by 5,000 bytes each, 100 frames deep", LongNamesCode(100),
         [](const std::string& trace) {
             EXPECT_GT(LeftOutCount(trace, "local"), 0) << trace.substr(0, 300);
             EXPECT_EQ(LeftOutCount(LastLine(trace), "frame"), 100) << LastLine(trace);
         }},
        {"a lua: message handler named by a 1 MB string",
         "callHandler(string.rep('h', 1024 * 1024))",
         [&](const std::string&) {
             const CutLine logged = LoggedLine("LUA: Error in call \"", 'h');
             EXPECT_LE(logged.line.size(), Checks::kMessageLimit);
             EXPECT_EQ(logged.kept + LeftOutCount(logged.line, "byte"), megabyte);
             EXPECT_NE(logged.line.find("attempt to call a nil value"), std::string::npos);
         }},
        {"a script thread started by a global that holds a 1 MB string",
         "bigStart = string.rep('s', 1024 * 1024)\n"
         "RunLuaThread('bigStart')\n"
         "bigStart = nil",
         [&](const std::string&) {
             const CutLine logged = LoggedLine("LUA: Error in resume_function ", 's');
             EXPECT_LE(logged.line.size(), Checks::kMessageLimit);
             EXPECT_EQ(logged.kept + LeftOutCount(logged.line, "byte"), megabyte);
             const std::string end = ": lua runtime error";
             EXPECT_EQ(logged.line.compare(logged.line.size() - end.size(), end.size(), end), 0)
                 << logged.line.substr(logged.line.size() - 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ClearLog();
        RunLua(kCountingValues);
        testsupport::ReportRecorder reports;
        RunLua(c.code);
        ASSERT_EQ(reports.Count(), 1u);
        const Checks::Report report = reports.Last();
        EXPECT_LE(report.text.size(), Checks::kReportLimit);
        const std::string trace = Trace(report);
        ASSERT_FALSE(trace.empty()) << report.text.substr(0, 300);
        EXPECT_LE(GlobalNumber("calls"), static_cast<double>(Script::kTostringCallLimit));
        for (const auto& line : testsupport::LogRecorder::Instance().Lines()) {
            if (line.severity != Log::FATAL) {  // the report, at its own bound
                EXPECT_LE(line.text.size(), Checks::kMessageLimit) << line.text.substr(0, 100);
            }
        }
        c.check(trace);
    }
    RunLua("calls, counted, empty, raising, callHandler = nil");
}

TEST_F(ReportWorkTest, TheEngineTextsOfItsValuesKeepToTheValueBound) {
    RunLua(
        std::string(kCountingValues) +
        "local big = string.rep('x', 256 * 1024)\n"
        "set = VariableSet()\n"
        "for i = 1, 50 do set:setLuaObject('big' .. i, big) set:setString('text' .. i, big) end\n"
        "for i = 1, 1000 do set:setLuaObject('a' .. i, counted) end\n"
        "message = Message(big, big, 7)\n"
        "message:getVariables():setLuaObject('set', set)\n"
        "countingValues = {}\n"
        "for i = 1, 1000 do countingValues[i] = counted end\n");
    struct Case {
        const char* value;
        const char* code;  // sets the global "text" to the value's tostring
    };
    const Case cases[] = {
        {"a variable set", "text = tostring(set)"},
        {"a message", "text = tostring(message)"},
        {"a script thread whose local table holds counting values",
         "RunLuaThread(function() text = tostring(Thread()) end, countingValues)"},
        {"a script thread whose local table holds a big string",
         "RunLuaThread(function() text = tostring(Thread()) end, {string.rep('t', 256 * 1024)})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RunLua("calls = 0\n" + std::string(c.code));
        const std::string text = GlobalString("text");
        EXPECT_LE(text.size(), Script::kValueTextLimit);
        EXPECT_EQ(text.back(), ')') << text.substr(text.size() - 100);
        EXPECT_TRUE(LeftOutCount(text, "entr") > 0 || LeftOutCount(text, "byte") > 0)
            << text.substr(0, 300);
        EXPECT_LE(GlobalNumber("calls"), static_cast<double>(Script::kTostringCallLimit));
    }
    RunLua("calls, counted, empty, raising, set, message, countingValues, text = nil");
}

}  // namespace
}  // namespace scripttest
