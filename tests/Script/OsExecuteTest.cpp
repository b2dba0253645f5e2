// os.execute in the engine's Lua: Lua 5.1's answer (the C library's system()) for
// every way a command ends, and SIGINT and SIGQUIT left as the process has them
// while the command runs, where system() ignores both in the whole process.
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <luabind/lua_include.hpp>

#include "ScriptFixture.h"

namespace scripttest {
namespace {

using Script_OsExecute = ScriptTest;

extern "C" void OnTheTestsSignal(int) {}

// SIGINT and SIGQUIT caught by a handler of the test's while it lives, whatever the
// test's runner left them at, and given back afterwards.
class CaughtInterrupts {
public:
    CaughtInterrupts() {
        struct sigaction caught {};
        caught.sa_handler = OnTheTestsSignal;
        sigemptyset(&caught.sa_mask);
        sigaction(SIGINT, &caught, &_interrupt);
        sigaction(SIGQUIT, &caught, &_quit);
    }
    ~CaughtInterrupts() {
        sigaction(SIGINT, &_interrupt, nullptr);
        sigaction(SIGQUIT, &_quit, nullptr);
    }

private:
    struct sigaction _interrupt {};
    struct sigaction _quit {};
};

// "true <answer>" or "false <error>" for a call of os.execute with the argument
// list `arguments` (Lua text) in the state, after `prelude` ran there.
std::string CallIn(lua_State* L, const std::string& prelude, const std::string& arguments) {
    // Called by pcall, a C function, so that an error's text has no position in the
    // chunk, whose name differs between the states.
    const std::string separator = arguments.empty() ? "" : ", ";
    const std::string code = prelude + "\nlocal ok, value = pcall(os.execute" + separator +
                             arguments + ")\nanswer = tostring(ok) .. ' ' .. tostring(value)";
    if (L == Lua()) {
        RunLua(code);
        return GlobalString("answer");
    }
    if (luaL_dostring(L, code.c_str()) != 0) {
        return std::string("the chunk failed: ") + lua_tostring(L, -1);
    }
    lua_getglobal(L, "answer");
    const std::string answer = lua_tostring(L, -1);
    lua_pop(L, 1);
    return answer;
}

// A line "Name:\t<hex mask>" of a process's status text, as a mask of signals.
uint64_t SignalMask(const std::string& status, const std::string& name) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        }
    }
    ADD_FAILURE() << "no " << name << " in\n" << status;
    return 0;
}

TEST_F(Script_OsExecute, AnswersAsLuasOwnAndLeavesTheInterruptsAsTheyAre) {
    // Each command first writes, from the shell, the signal lines of the status of
    // the process that runs os.execute: its parent.
    const std::string probe = ScratchPath("os-execute/probe.txt");
    const std::string prelude =
        "probe = \"grep -E '^Sig(Ign|Cgt):' /proc/$PPID/status > '" + probe + "'; \"";
    struct Case {
        const char* arguments;
        const char* answer;
        bool runs;  // a command runs, with the probe before it
    };
    const Case cases[] = {
        {"probe .. 'exit 0'", "true 0", true},
        {"probe .. 'exit 3'", "true 768", true},
        {"probe .. 'kill -TERM $$'", "true 15", true},
        {"probe .. 'kill -KILL $$'", "true 9", true},
        {"probe .. 'no-such-command-for-the-test 2>/dev/null'", "true 32512", true},
        {"", "true 1", false},
        {"nil", "true 1", false},
        {"{}", "false bad argument #1 to '?' (string expected, got table)", false},
    };
    CaughtInterrupts caught;
    // Lua's own libraries alone, closed on every way out of the test.
    const std::unique_ptr<lua_State, void (*)(lua_State*)> stock(luaL_newstate(), &lua_close);
    luaL_openlibs(stock.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("os.execute(") + c.arguments + ")");
        EXPECT_EQ(CallIn(stock.get(), prelude, c.arguments), c.answer) << "Lua's own os.execute";
        std::filesystem::remove(probe);
        EXPECT_EQ(CallIn(Lua(), prelude, c.arguments), c.answer);
        if (!c.runs) {
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(probe)) << "the command did not run";
        std::ostringstream text;
        text << std::ifstream(probe).rdbuf();
        const std::string status = text.str();
        const uint64_t interrupts = (uint64_t{1} << (SIGINT - 1)) | (uint64_t{1} << (SIGQUIT - 1));
        EXPECT_EQ(SignalMask(status, "SigIgn") & interrupts, 0u) << status;
        EXPECT_EQ(SignalMask(status, "SigCgt") & interrupts, interrupts) << status;
    }
}

}  // namespace
}  // namespace scripttest
