// Reports keep to their bounds whatever a script holds: the text of one value, a
// report's message and the whole report each have one, and what a bound cuts off is
// said in its place, with its exact count. The work of a text stops at its bound.
// A trace made at the raise starts at the frame that raised.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaError.h"
#include "Core/Script.h"
#include "Core/VariableSet.h"
#include "ReportText.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

namespace scripttest {
namespace {

using ReportBoundsTest = ScriptTest;

// The number of runs of at least `least` bytes c in the text.
size_t Runs(const std::string& text, char c, size_t least) {
    size_t runs = 0;
    size_t length = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == c) {
            ++length;
            continue;
        }
        runs += length >= least ? 1 : 0;
        length = 0;
    }
    return runs;
}

std::string GlobalValueText(const std::string& name) {
    lua_State* L = Lua();
    lua_getglobal(L, name.c_str());
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return Script::ValueToString(value);
}

// The bytes a quoted string's text shows of the string: between the quotes, with
// the indent after each newline taken out again.
std::string ShownBytes(const std::string& text) {
    const size_t close = text.rfind('"');
    std::string shown = text.substr(1, close - 1);
    size_t at = 0;
    while ((at = shown.find("\n  ", at)) != std::string::npos) {
        shown.erase(at + 1, 2);
        ++at;
    }
    return shown;
}

TEST_F(ReportBoundsTest, AValuesTextKeepsToItsBoundAndCountsWhatItLeftOut) {
    struct Case {
        const char* shape;
        const char* code;  // sets the global "shape"
        std::function<void(const std::string&)> check;
    };
    // A string's cut keeps whole UTF-8 characters and leaves the indents out of its count.
    auto stringCut = [](size_t length) {
        return [length](const std::string& text) {
            const std::string shown = ShownBytes(text);
            EXPECT_GT(shown.size(), Script::kValueTextLimit / 2);
            EXPECT_EQ(shown.size() + LeftOutCount(text, "byte"), length);
        };
    };
    const Case cases[] = {
        {"a 1 MB string", "shape = string.rep('x', 1024 * 1024)", stringCut(1024 * 1024)},
        {"a string of many lines", "shape = string.rep('ab\\n', 100000)", stringCut(300000)},
        {"a string of two-byte characters", "shape = string.rep('\\195\\169', 100000)",
         [&](const std::string& text) {
             stringCut(200000)(text);
             EXPECT_EQ(ShownBytes(text).size() % 2, 0u);
         }},
        {"a __tostring that gives 1 MB",
         "shape = newproxy(true)\n"
         "getmetatable(shape).__tostring = function() return string.rep('u', 1024 * 1024) end",
         [](const std::string& text) {
             EXPECT_EQ(text.find_first_not_of('u'), text.find(kEllipsis));
             EXPECT_EQ(text.find(kEllipsis) + LeftOutCount(text, "byte"), 1024u * 1024u);
         }},
        {"one string in 100 slots",
         "local big = string.rep('x', 1024 * 1024)\n"
         "shape = {} for i = 1, 100 do shape[i] = big end",
         [](const std::string& text) { EXPECT_EQ(LeftOutCount(text, "entr"), 99); }},
        {"a sub-table shared twice a level, 24 levels",
         "shape = {'leaf'} for i = 1, 24 do shape = {shape, shape} end",
         [](const std::string& text) {
             // Each table is shown once: met again beside itself, it is not walked again.
             EXPECT_EQ(Count(text, "\"leaf\""), 1u) << text;
             EXPECT_EQ(Count(text, "{...}"), 24u) << text;
         }},
        {"a long flat table", "shape = {} for i = 1, 50000 do shape[i] = i end",
         [](const std::string& text) {
             // Shown in key order: the last key shown and the count left out add up.
             const std::regex lastShown("([0-9]+) = [0-9]+,\\s*" + std::string(kEllipsis));
             std::smatch match;
             ASSERT_TRUE(std::regex_search(text, match, lastShown)) << text;
             EXPECT_EQ(std::stol(match[1]) + LeftOutCount(text, "entr"), 50000);
         }},
        {"a flat table past the counting", "shape = {} for i = 1, 300000 do shape[i] = i end",
         [](const std::string& text) {
             // The count stops at a bound of its own and says so.
             const std::regex atLeast(std::string(kEllipsis) + " at least ([0-9,]+) more entries");
             std::smatch match;
             ASSERT_TRUE(std::regex_search(text, match, atLeast)) << text.substr(text.size() - 200);
             std::string digits = match[1];
             digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
             EXPECT_GE(std::stol(digits), 100000);
             EXPECT_LT(std::stol(digits), 300000);
         }},
        {"a chain 10,000 tables deep", "shape = {} for i = 1, 10000 do shape = {shape} end",
         [](const std::string& text) { EXPECT_GT(LeftOutCount(text, "entr"), 0); }},
        {"100,000 values whose __tostring counts its calls",
         "tostrings = 0\n"
         "local proxy = newproxy(true)\n"
         "getmetatable(proxy).__tostring = function()\n"
         "  tostrings = tostrings + 1 return 'counted'\n"
         "end\n"
         "shape = {} for i = 1, 100000 do shape[i] = proxy end",
         [](const std::string& text) {
             // Only the values shown were turned into text, and the few tried in the
             // room kept for the line that counts the others; past the calls of
             // __tostring that one text makes, a value shows as it would without one.
             const size_t counted = Count(text, "counted");
             const size_t plain = Count(text, "userdata: 0x");
             EXPECT_GT(plain, 0u);
             EXPECT_EQ(LeftOutCount(text, "entr") + counted + plain, 100000u);
             EXPECT_GE(GlobalNumber("tostrings"), static_cast<double>(counted));
             EXPECT_LE(GlobalNumber("tostrings"), static_cast<double>(counted + 10));
             EXPECT_LE(GlobalNumber("tostrings"), static_cast<double>(Script::kTostringCallLimit));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        RunLua(c.code);
        const std::string text = GlobalValueText("shape");
        EXPECT_LE(text.size(), Script::kValueTextLimit);
        c.check(text);
    }
    RunLua("shape, tostrings = nil");
}

TEST_F(ReportBoundsTest, ValuesUnderTheBoundKeepTheirWholeText) {
    // 49 strings of 70 bytes and a last one of `pad` bytes, each entry on a line of its
    // own: each byte more of the last string is a byte more of the whole text. It is
    // shown whole up to exactly the bound, and cut past it.
    auto tableText = [](size_t pad) {
        RunLua(
            "shape = {} for i = 1, 49 do shape[i] = string.rep('v', 70) end shape[50] = "
            "string.rep('w', " +
            std::to_string(pad) + ")");
        return GlobalValueText("shape");
    };
    const std::string first = tableText(20);
    ASSERT_EQ(first.find(kEllipsis), std::string::npos);
    const size_t base = first.size() - 20;
    ASSERT_LT(base + 20, Script::kValueTextLimit);
    ASSERT_GT(base + 200, Script::kValueTextLimit);
    for (size_t pad = 20; pad <= 200; ++pad) {
        SCOPED_TRACE(pad);
        const std::string text = tableText(pad);
        if (base + pad <= Script::kValueTextLimit) {
            EXPECT_EQ(text.size(), base + pad);
            EXPECT_EQ(text.find(kEllipsis), std::string::npos);
        } else {
            EXPECT_LE(text.size(), Script::kValueTextLimit);
            EXPECT_NE(text.find(kEllipsis), std::string::npos);
        }
    }
    RunLua("shape = string.rep('w', 4094)");
    EXPECT_EQ(GlobalValueText("shape"), "\"" + std::string(4094, 'w') + "\"");
    RunLua("shape = string.rep('w', 4095)");
    EXPECT_NE(GlobalValueText("shape").find(kEllipsis), std::string::npos);
    RunLua("shape = nil");
}

// The text of a set of a filler of n bytes under "a", then what setB sets under "b",
// then c = 1.
std::string FilledSetText(size_t n, const std::function<void(VariableSet&)>& setB) {
    VariableSet set;
    set.setString("a", std::string(n, 'w'));
    setB(set);
    set.setInt("c", 1);
    return set.ToString();
}

// The text of a table of a filler of n bytes, then b, then 1, as a trace shows it.
std::string FilledTableText(size_t n, const luabind::object& b) {
    luabind::object table = luabind::newtable(b.interpreter());
    table[1] = std::string(n, 'w');
    table[2] = b;
    table[3] = 1;
    return Script::ValueToString(table);
}

// Whether an entry was cut is known from its own cut, not from what its text holds
// nor from what its making did besides: a short string holding the mark of a cut, and
// a value whose __tostring made a cut text and dropped it, show as a plain string and
// a plain __tostring do, wherever they fall in the room, in a set's text and in a
// table's.
TEST_F(ReportBoundsTest, AnEntryIsTakenAsCutOnlyByItsOwnCut) {
    lua_State* L = Lua();
    // Both give "ok"; the first makes the text of a set too big for any room first.
    RunLua(
        "local big = VariableSet()\n"
        "for i = 1, 100 do big:setString('k' .. i, string.rep('z', 100)) end\n"
        "dropsACut = newproxy(true)\n"
        "getmetatable(dropsACut).__tostring = function() local _ = tostring(big) return 'ok' end\n"
        "plainOk = newproxy(true)\n"
        "getmetatable(plainOk).__tostring = function() return 'ok' end");
    const luabind::object dropsACut = luabind::globals(L)["dropsACut"];
    const luabind::object plainOk = luabind::globals(L)["plainOk"];
    const std::string marked = "x" + std::string(kEllipsis) + " y";
    const std::string plain = "x" + std::string(std::strlen(kEllipsis) + 1, '-') + "y";
    // The text with the marked string shown as the plain one.
    auto markShownPlain = [&marked, &plain](std::string text) {
        const size_t at = text.find(marked);
        if (at != std::string::npos) {
            text.replace(at, marked.size(), plain);
        }
        return text;
    };
    // The text of a filler of n bytes, then the entry (`tricky` or its plain twin), then
    // one more entry.
    struct Shape {
        const char* name;
        std::function<std::string(size_t n, bool tricky)> text;
    };
    const Shape shapes[] = {
        {"a set's strings",
         [&](size_t n, bool tricky) {
             return markShownPlain(FilledSetText(
                 n, [&](VariableSet& set) { set.setString("b", tricky ? marked : plain); }));
         }},
        {"a set's Lua strings",
         [&](size_t n, bool tricky) {
             VariableSet set;
             set.setLuaObject("a", luabind::object(L, std::string(n, 'w')));
             set.setLuaObject("b", luabind::object(L, tricky ? marked : plain));
             set.setLuaObject("c", luabind::object(L, 1));
             return markShownPlain(set.ToString());
         }},
        {"a table's strings",
         [&](size_t n, bool tricky) {
             return markShownPlain(FilledTableText(n, luabind::object(L, tricky ? marked : plain)));
         }},
        {"a set's value whose __tostring dropped a cut text",
         [&](size_t n, bool tricky) {
             return FilledSetText(
                 n, [&](VariableSet& set) { set.setLuaObject("b", tricky ? dropsACut : plainOk); });
         }},
        {"a table's value whose __tostring dropped a cut text",
         [&](size_t n, bool tricky) { return FilledTableText(n, tricky ? dropsACut : plainOk); }},
    };
    auto tail = [](const std::string& text) {
        return text.substr(std::max(text.size(), size_t{200}) - 200);
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<size_t> differing;
        std::string first;
        for (size_t n = Script::kValueTextLimit - 200; n <= Script::kValueTextLimit; ++n) {
            const std::string text = shape.text(n, true);
            const std::string want = shape.text(n, false);
            if (text != want && differing.empty()) {
                first = "\n" + tail(text) + "\nagainst\n" + tail(want);
            }
            if (text != want) {
                differing.push_back(n);
            }
        }
        EXPECT_TRUE(differing.empty())
            << differing.size() << " fillers, the first " << differing.front() << first;
    }
    RunLua("dropsACut, plainOk = nil");
}

// An engine value's text cut to the room of its entry is the entry's cut, as a long
// string's is: a set's text ends at it and counts the entries after it, whether the
// value's __tostring is the engine's or a script's that gives that text back, also
// when it cut other texts after it (up to the eight a call keeps).
TEST_F(ReportBoundsTest, AnEngineTextCutToItsRoomEndsASetsText) {
    lua_State* L = Lua();
    // Short entries: the set's text, cut, fills its room to within one of them. The
    // others are cut as well, each to a text of its own.
    RunLua(
        "local function Many(step)\n"
        "  local set = VariableSet() for i = 1, 2000 do set:setInt('k' .. i, i * step) end\n"
        "  return set\n"
        "end\n"
        "many = Many(1)\n"
        "local others = {} for step = 2, 8 do others[step] = Many(step) end\n"
        "givesManyBack = newproxy(true)\n"
        "getmetatable(givesManyBack).__tostring = function() return tostring(many) end\n"
        "givesTheFirstOfTwoBack = newproxy(true)\n"
        "getmetatable(givesTheFirstOfTwoBack).__tostring = function()\n"
        "  local first = tostring(many) local _ = tostring(others[2]) return first\n"
        "end\n"
        "givesTheFirstOfEightBack = newproxy(true)\n"
        "getmetatable(givesTheFirstOfEightBack).__tostring = function()\n"
        "  local first = tostring(many)\n"
        "  for step = 2, 8 do local _ = tostring(others[step]) end\n"
        "  return first\n"
        "end");
    for (const char* name :
         {"many", "givesManyBack", "givesTheFirstOfTwoBack", "givesTheFirstOfEightBack"}) {
        SCOPED_TRACE(name);
        const luabind::object value = luabind::globals(L)[name];
        size_t shown = 0;
        std::vector<size_t> goingOn;
        for (size_t n = 0; n <= Script::kValueTextLimit; n += 7) {
            const std::string text =
                FilledSetText(n, [&value](VariableSet& set) { set.setLuaObject("b", value); });
            shown += text.find("b = VariableSet(k1 = 1") != std::string::npos ? 1 : 0;
            if (text.find("c = 1") != std::string::npos) {
                goingOn.push_back(n);
            }
        }
        EXPECT_GT(shown, 0u);
        EXPECT_TRUE(goingOn.empty()) << goingOn.size() << " fillers, the first " << goingOn.front();
    }
    RunLua("many, givesManyBack, givesTheFirstOfTwoBack, givesTheFirstOfEightBack = nil");
}

// The count of frames in the unbounded trace of the calling state, without locals.
int TraceFrames(lua_State* L) {
    const std::string trace = Script::GetStackTrace(L, false, SIZE_MAX);
    lua_pushnumber(L, static_cast<lua_Number>(Count(trace, "\n") + 1));
    return 1;
}

// Runs the global deepFromNative as native code outside every script's call does,
// inside the engine's own protected call, which reports its error.
int CallProtectedDeep(lua_State* L) {
    Script::CallProtected(L, [](lua_State* L) {
        lua_getglobal(L, "deepFromNative");
        lua_call(L, 0, 0);
    });
    return 0;
}

TEST_F(ReportBoundsTest, AReportKeepsToItsBoundAndStartsAtTheRaisingFrame) {
    lua_State* L = Lua();
    lua_register(L, "traceFrames", &Core::LuaFunction<&TraceFrames>);
    struct Case {
        const char* name;
        const char* code;
        const char* firstFrame;  // the trace's first line starts so
        std::function<void(const Checks::Report&)> check;
    };
    lua_register(L, "callProtected", &Core::LuaFunction<&CallProtectedDeep>);
    RunLua(
        "function deep(n)\n"
        "  local pad = string.rep('z', 3000)\n"
        "  if n == 0 then framesAtRaise = traceFrames() error('deep') end\n"
        "  deep(n - 1)\n"
        "end");
    // The frames shown and the count of those left out add up to the frames at the
    // raise, the engine's own left out of both.
    auto framesAddUp = [](const Checks::Report& report) {
        const std::string trace = report.text.substr(report.text.find("Lua stack trace:\n") + 17);
        size_t shown = 0;
        size_t start = 0;
        while (start < trace.size()) {
            const size_t end = std::min(trace.find('\n', start), trace.size());
            const std::string line = trace.substr(start, end - start);
            if (line.rfind("  ", 0) != 0 && line.rfind(kEllipsis, 0) != 0) {
                ++shown;
            }
            start = end + 1;
        }
        EXPECT_GT(LeftOutCount(trace, "frame"), 900);
        EXPECT_EQ(shown + LeftOutCount(trace, "frame"), GlobalNumber("framesAtRaise"));
    };
    const Case cases[] = {
        {"a local table holding a 1 MB string in 100 slots",
         "local big = string.rep('x', 1024 * 1024)\n"
         "local slots = {}\n"
         "for i = 1, 100 do slots[i] = big end\n"
         "error('one error, one report')",
         "[C]: error",
         [](const Checks::Report& report) {
             EXPECT_NE(report.message.find("one error, one report"), std::string::npos);
             EXPECT_EQ(LeftOutCount(report.text, "entr"), 99);
         }},
        {"a sub-table shared twice a level, 24 levels",
         "local t = {'leaf'} for i = 1, 24 do t = {t, t} end error('shared')", "[C]: error",
         [](const Checks::Report& report) {
             EXPECT_NE(report.message.find("shared"), std::string::npos);
         }},
        {"a 4 MB message from a script thread",
         "RunLuaThread(function() error(string.rep('y', 4 * 1024 * 1024)) end)", "[C]: error",
         [](const Checks::Report& report) {
             EXPECT_LE(report.message.size(), Checks::kMessageLimit);
             const size_t cut = report.message.find(kEllipsis);
             EXPECT_EQ(
                 Count(report.message.substr(0, cut), "y") + LeftOutCount(report.message, "byte"),
                 4u * 1024u * 1024u);
             // The message's own copies in the trace are values, cut to a value's bound.
             EXPECT_EQ(Runs(report.text, 'y', Script::kValueTextLimit), 1u);
             EXPECT_NE(report.text.find("In Thread("), std::string::npos);
         }},
        {"a run-time error in a script's own function",
         "local function add(a) return a + 1 end add(nil)", "[string \"\"](1): add",
         [](const Checks::Report& report) {
             EXPECT_NE(report.message.find("attempt to perform arithmetic"), std::string::npos);
         }},
        {"1,000 frames with a 3,000-byte local each", "deep(1000)", "[C]: error", framesAddUp},
        {"1,000 frames above the engine's own protected call and its caller",
         "function deepFromNative() deep(1000) end callProtected()", "[C]: error", framesAddUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ReportRecorder reports;
        RunLua(c.code);
        ASSERT_EQ(reports.Count(), 1u);
        const Checks::Report report = reports.Last();
        EXPECT_EQ(report.title, "Lua error");
        EXPECT_LE(report.text.size(), Checks::kReportLimit);
        const size_t trace = report.text.find("Lua stack trace:\n");
        ASSERT_NE(trace, std::string::npos) << report.text.substr(0, 2000);
        EXPECT_EQ(report.text.compare(trace + 17, std::strlen(c.firstFrame), c.firstFrame), 0)
            << report.text.substr(trace, 300);
        c.check(report);
    }
    RunLua("traceFrames, callProtected, deep, deepFromNative, framesAtRaise = nil");
}

}  // namespace
}  // namespace scripttest
