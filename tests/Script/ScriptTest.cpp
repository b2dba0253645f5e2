// Loading and running Lua: the module loader, compile and run-time errors, the
// precedence of RunScript, stack traces and the value texts.
#include <thread>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Script.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"
#include "Utils/utils.h"

namespace scripttest {
namespace {

using Script_Loader = ScriptTest;
using Script_Errors = ScriptTest;
using Script_RunScript = ScriptTest;
using Script_Text = ScriptTest;

// Dots in a module name become folders and ".lua" is appended: 'ui.menu' finds ui/menu.lua, and
// 'tools.lua' finds tools/lua.lua.
TEST_F(Script_Loader, RequireFindsModulesThroughTheFileSystem) {
    WriteScript("ui/menu.lua", "return { name = 'menu' }");
    WriteScript("tools/lua.lua", "return 'tools module'");
    RunLua("menuName = require('ui.menu').name; toolsValue = require('tools.lua')");
    EXPECT_EQ(GlobalString("menuName"), "menu");
    EXPECT_EQ(GlobalString("toolsValue"), "tools module");
}

TEST_F(Script_Loader, EngineLoaderComesBeforeLuasPathSearch) {
    // A module that Lua's own path search would also find in the working folder
    // is taken from the virtual file system.
    WriteScript("first.lua", "return 'from the file system'");
    // With package.path set to the working folder, Lua's own searcher would look there as well;
    // getting the file system's text shows the engine's loader was asked first.
    RunLua("package.path = './?.lua'; firstValue = require('first')");
    EXPECT_EQ(GlobalString("firstValue"), "from the file system");
}

TEST_F(Script_Loader, MissingModuleReportsAndFailsWithLuasError) {
    testsupport::ReportRecorder rec;
    RunLua("ok, err = pcall(require, 'no.such.module')");
    // The loader reports its own missing path, built from the dotted name, yet pcall still
    // receives Lua's usual "not found" message.
    EXPECT_TRUE(rec.HasMessage("File not found: no/such/module.lua"));
    EXPECT_FALSE(GlobalIsNil("err"));
    EXPECT_NE(GlobalString("err").find("module 'no.such.module' not found"), std::string::npos);
}

TEST_F(Script_Errors, CompileErrorIsLoggedAndReported) {
    WriteScript("broken.lua", "x = = 1");
    testsupport::ReportRecorder rec;
    // A compile error gives an invalid object rather than an exception, with exactly one report
    // and one log line.
    luabind::object chunk = Script::LoadFile("broken.lua");
    EXPECT_FALSE(chunk.is_valid());
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Lua error");
    const std::string message = rec.Last().message;
    EXPECT_EQ(message.rfind("[string \"broken.lua\"]:1:", 0), 0u) << message;
    EXPECT_TRUE(Logged("Lua compile error: " + message));

    rec.Clear();
    // A code string that does not compile is reported under the same title.
    chunk = Script::LoadString("if then");
    EXPECT_FALSE(chunk.is_valid());
    EXPECT_TRUE(rec.HasTitle("Lua error"));
}

TEST_F(Script_Errors, RuntimeErrorReportsWithStackTraceAndLocals) {
    testsupport::ReportRecorder rec;
    RunLua("function failing(a)\n local note = 'x'\n error('boom')\nend\nfailing(7)");
    ASSERT_EQ(rec.Count(), 1u);
    const Checks::Report report = rec.Last();
    EXPECT_EQ(report.title, "Lua error");
    // Code run through RunLua has an empty chunk name, so the error reads [string ""] with the
    // line of error() inside the string.
    EXPECT_EQ(report.message, "[string \"\"]:3: boom");
    const std::string marker = "\n\nLua stack trace:\n";
    const size_t at = report.text.find(marker);
    ASSERT_NE(at, std::string::npos) << report.text;
    // Everything after the marker is the trace: each frame reads chunk(line): function, followed
    // by its locals, each on a line starting with "  > ".
    const std::string trace = report.text.substr(at + marker.size());
    EXPECT_NE(trace.find("[string \"\"](3): failing\n  > a = 7\n  > note = \"x\""),
              std::string::npos)
        << trace;
}

TEST_F(Script_Errors, IncludeRunsFileAndRaisesItsErrorInTheCaller) {
    WriteScript("inc/good.lua", "included = 'yes'");
    WriteScript("inc/bad.lua", "error('inner failure')");
    // Called from native code the file runs directly; called through pcall below, its error
    // reaches the caller as the pcall result and is also reported.
    Include("inc/good.lua");
    EXPECT_EQ(GlobalString("included"), "yes");

    testsupport::ReportRecorder rec;
    RunLua("okInclude, errInclude = pcall(Include, 'inc/bad.lua')");
    EXPECT_TRUE(rec.HasTitle("Lua error"));
    EXPECT_NE(GlobalString("errInclude").find("inner failure"), std::string::npos);
}

TEST_F(Script_RunScript, PrecedenceIsGlobalThenCodeThenFile) {
    WriteScript("prec.lua", "precResult = 'file'");
    // A global function keyed by the script's name wins over the file of that name.
    RunLua("_G['prec.lua'] = function() precResult = 'global' end");
    Script::RunScript("prec.lua");
    EXPECT_EQ(GlobalString("precResult"), "global");

    RunLua("_G['prec.lua'] = nil");
    Script::RunScript("prec.lua");
    EXPECT_EQ(GlobalString("precResult"), "file");

    WriteScript("setCode('x').lua", "precResult = 'file named like code'");
    RunLua("function setCode(v) precResult = 'code ' .. v end");
    // A name that runs as code is taken as code even though a file of exactly that name exists.
    Script::RunScript("setCode('x')");
    EXPECT_EQ(GlobalString("precResult"), "code x");
}

TEST_F(Script_RunScript, MissingFileReportsAndReturns) {
    testsupport::ReportRecorder rec;
    Script::RunScript("absent.lua");
    EXPECT_TRUE(rec.HasMessage("File not found: absent.lua"));
}

TEST_F(Script_RunScript, WaitsEndAndChildrenFinishBeforeReturn) {
    // Each step gets the real elapsed time, so waits end; the children spawned by
    // the script are waited for as well.
    WriteScript("waiting.lua",
                "order = ''\n"
                "SpawnLuaThread(function()\n"
                "  repeat Thread():Wait(0.01) until order ~= ''\n"
                "  order = order .. 'child '\n"
                "end)\n"
                "Thread():Wait(0.01)\n"
                "order = order .. 'main '\n");
    Script::RunScript("waiting.lua");
    // The child only appends once order is non-empty, so "main child " shows the main body
    // finished first and that RunScript still waited for the child.
    EXPECT_EQ(GlobalString("order"), "main child ");
}

// A newline inside a string is followed by a two-space indent, but a final newline is not; a
// coroutine gives an empty text.
TEST_F(Script_Text, ValueTexts) {
    struct Case {
        const char* expression;
        const char* text;
    } cases[] = {
        {"nil", "nil"},
        {"{}", "{}"},
        {"{1, 2}", "{ 1 = 1, 2 = 2}"},
        {"{a = 'x'}", "{ \"a\" = \"x\"}"},
        {"'two\\nlines'", "\"two\n  lines\""},
        {"'end\\n'", "\"end\n\""},
        {"true", "true"},
        {"1.5", "1.5"},
        {"coroutine.create(function() end)", ""},
    };
    lua_State* L = Lua();
    for (const Case& c : cases) {
        luabind::object value = Script::LoadString(std::string("return ") + c.expression);
        ASSERT_TRUE(value.is_valid());
        value.push(L);
        // The chunk takes no arguments and returns one value, which from_stack then holds before
        // it is popped.
        lua_call(L, 0, 1);
        luabind::object result(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        EXPECT_EQ(Script::ValueToString(result), c.text) << c.expression;
    }
}

TEST_F(Script_Text, UtilsToStringOfLuaValues) {
    lua_State* L = Lua();
    RunLua("utilValues = {'text', 2.5, {}, true}");
    // Tables and booleans give an empty text here, unlike Script::ValueToString.
    const char* expected[] = {"text", "2.5", "", ""};
    for (int i = 0; i < 4; ++i) {
        lua_getglobal(L, "utilValues");
        lua_rawgeti(L, -1, i + 1);
        luabind::object value(luabind::from_stack(L, -1));
        lua_pop(L, 2);
        EXPECT_EQ(utils::ToString(value), expected[i]);
    }
    EXPECT_EQ(utils::ToString(luabind::object()), "");
}

TEST_F(Script_Text, FunctionsInBracketsLongTablesWrapAndCyclesEnd) {
    lua_State* L = Lua();
    auto text = [&](const std::string& code) {
        RunLua("valueForText = " + code);
        lua_getglobal(L, "valueForText");
        luabind::object value(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return Script::ValueToString(value);
    };
    const std::string function = text("print");
    EXPECT_EQ(function.rfind("[function: ", 0), 0u) << function;
    EXPECT_EQ(function.back(), ']');

    // Thirty entries of 9 to 10 characters do not fit one line of 100.
    const std::string wrapped =
        text("(function() local t = {} for i = 1, 30 do t[i] = 1000 + i end return t end)()");
    // A wrapped table opens on a new line, and keys are padded to the width of the widest: "   1"
    // matches "  11".
    EXPECT_EQ(wrapped.rfind("{\n   1 = 1001, 2 = 1002,", 0), 0u) << wrapped;
    // Ten entries fit a line, so the break comes after key 10.
    EXPECT_NE(wrapped.find("10 = 1010,\n  11 = 1011"), std::string::npos) << wrapped;
    // The last 24 characters are the final line, ending without a comma, and the closing brace on
    // its own line.
    EXPECT_EQ(wrapped.substr(wrapped.size() - 24), "  29 = 1029, 30 = 1030\n}");

    const std::string cyclic =
        text("(function() local a = {name = 'a'} a.self = a a.list = {a} return a end)()");
    // A table met again is written as {...}, so the cycle ends and the text stays short.
    EXPECT_NE(cyclic.find("{...}"), std::string::npos) << cyclic;
    EXPECT_LT(cyclic.size(), 200u);
}

TEST_F(Script_Text, StackTraceOfAScriptThreadNamesTheThread) {
    testsupport::ReportRecorder rec;
    WriteScript("threaded.lua",
                "local function inner()\n"
                "  local nothing = nil\n"
                "  local plain = coroutine.create(function() end)\n"
                "  error('in thread')\n"
                "end\n"
                "inner()\n");
    Script::RunScript("threaded.lua");
    ASSERT_GE(rec.Count(), 1u);
    const std::string text = rec.Reports().front().text;
    EXPECT_NE(text.find("  > nothing = nil"), std::string::npos) << text;
    // A local that holds a plain coroutine is left out of the trace, while a nil local is still
    // listed.
    EXPECT_EQ(text.find("plain ="), std::string::npos) << text;
    // Finds the newline before the last "In Thread(", so the check below proves that text starts
    // its own line.
    const size_t lastLine = text.rfind('\n', text.rfind("In Thread("));
    EXPECT_EQ(text.compare(lastLine + 1, 10, "In Thread("), 0) << text;
    EXPECT_TRUE(Logged("LUA: Error in resume_function : lua runtime error"));
}

TEST_F(Script_Errors, WorkerReportDoesNotWaitForTheLuaLock) {
    testsupport::ReportRecorder rec;
    {
        // The main thread holds the Lua lock while it waits for a worker that fails
        // a check: the worker's report must not need the lock.
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        std::thread worker([] { Assert(1 + 1 == 3); });
        worker.join();
    }
    ASSERT_EQ(rec.Count(), 1u);
    // A report from a thread other than the Lua one carries no Lua stack trace.
    EXPECT_EQ(rec.Last().text.find("Lua stack trace:"), std::string::npos);
}

}  // namespace
}  // namespace scripttest
