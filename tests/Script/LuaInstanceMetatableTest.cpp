// The metatable of bound objects, taken past its protection with the debug library:
// its __index and __newindex called with what is no bound object raise a Lua error
// under pcall, and still read and write a bound object's members.
#include <string>

#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripttest {
namespace {

TEST_F(ScriptTest, TheInstanceMetatableRefusesWhatIsNoBoundObject) {
    Lua();
    RunLua("instanceMetatable = debug.getmetatable(IPoint(1, 2))");
    struct Case {
        const char* value;
        const char* type;
    };
    const Case cases[] = {
        {"5", "number"},
        {"{}", "table"},
        {"nil", "nil"},
        {"'text'", "string"},
        {"print", "function"},
        {"true", "boolean"},
        // Userdata of Lua itself and a bound class: neither is a bound object.
        {"newproxy(true)", "userdata"},
        {"newproxy(false)", "userdata"},
        {"IPoint", "userdata"},
    };
    for (const Case& c : cases) {
        for (const std::string metamethod : {"__index", "__newindex"}) {
            SCOPED_TRACE(metamethod + " of " + c.value);
            RunLua("local ok, e = pcall(instanceMetatable." + metamethod + ", " + c.value +
                   ", 'x', 1)\nmetatableOk, metatableError = tostring(ok), tostring(e)");
            EXPECT_EQ(GlobalString("metatableOk"), "false");
            EXPECT_EQ(GlobalString("metatableError"), "bad argument #1 to '" + metamethod +
                                                          "' (bound object expected, got " +
                                                          c.type + ")");
        }
    }
    // A property, a field of the object's own and a method, through the same functions.
    RunLua(
        "local p = IPoint(1, 2)\n"
        "instanceMetatable.__newindex(p, 'x', 7)\n"
        "instanceMetatable.__newindex(p, 'note', 'n')\n"
        "metatableRead = instanceMetatable.__index(p, 'x') .. ' ' ..\n"
        "    instanceMetatable.__index(p, 'note') .. ' ' ..\n"
        "    type(instanceMetatable.__index(p, 'Add')) .. ' ' .. p.x .. ' ' .. p.note\n"
        "instanceMetatable, metatableOk, metatableError = nil, nil, nil");
    EXPECT_EQ(GlobalString("metatableRead"), "7 n function 7 n");
    RunLua("metatableRead = nil");
}

}  // namespace
}  // namespace scripttest
