// The metatable of bound objects, taken past its protection with the debug library:
// its __index, __newindex and __gc called with what is no bound object raise a Lua
// error under pcall; they still read, write and destroy a bound object, also when
// called with more or fewer arguments than Lua passes, and so do its operators.
#include <string>

#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripttest {
namespace {

// Lua values that are no bound object, with the type the error names.
struct NotABoundObject {
    const char* value;
    const char* type;
};
const NotABoundObject kNotBoundObjects[] = {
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

TEST_F(ScriptTest, TheInstanceMetatableRefusesWhatIsNoBoundObject) {
    Lua();
    RunLua("instanceMetatable = debug.getmetatable(IPoint(1, 2))");
    for (const NotABoundObject& c : kNotBoundObjects) {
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

TEST_F(ScriptTest, TheInstanceMetatableDestroysOnlyBoundObjects) {
    Lua();
    RunLua("instanceMetatable = debug.getmetatable(IPoint(1, 2))");
    for (const NotABoundObject& c : kNotBoundObjects) {
        SCOPED_TRACE(std::string("__gc of ") + c.value);
        RunLua(std::string("local ok, e = pcall(instanceMetatable.__gc, ") + c.value +
               ")\nmetatableOk, metatableError = tostring(ok), tostring(e)");
        EXPECT_EQ(GlobalString("metatableOk"), "false");
        EXPECT_EQ(
            GlobalString("metatableError"),
            std::string("bad argument #1 to '__gc' (bound object expected, got ") + c.type + ")");
    }
    // A bound object is finalized by the collector through the same function, and by a
    // direct call, after which it has no metatable left to reach the destroyed object.
    RunLua(
        "class 'FinalizedProbe'\n"
        "function FinalizedProbe:__init(name) self.name = name end\n"
        "function FinalizedProbe:__finalize() finalizedNames = finalizedNames .. self.name end\n"
        "finalizedNames = ''\n"
        "local collected = FinalizedProbe('a')\n"
        "collected = nil\n"
        "collectgarbage('collect')\n"
        "local destroyed = FinalizedProbe('b')\n"
        "instanceMetatable.__gc(destroyed)\n"
        "metatableOk = tostring(pcall(function() return destroyed.name end))\n"
        "FinalizedProbe = nil");
    EXPECT_EQ(GlobalString("finalizedNames"), "ab");
    EXPECT_EQ(GlobalString("metatableOk"), "false");
    RunLua("instanceMetatable, metatableOk, metatableError, finalizedNames = nil, nil, nil, nil");
}

TEST_F(ScriptTest, TheInstanceMetatableTakesTheArgumentsLuaPassesFromAnyCall) {
    Lua();
    // A value after the key and value of __newindex, and the operand of a unary operator
    // given once where Lua passes it twice.
    RunLua(
        "class 'Negatable'\n"
        "function Negatable:__init(n) self.n = n end\n"
        "function Negatable:__unm() return Negatable(-self.n) end\n"
        "local v = Negatable(3)\n"
        "local instanceMetatable = debug.getmetatable(v)\n"
        "local p = IPoint(1, 2)\n"
        "instanceMetatable.__newindex(p, 'note', 'n', 8)\n"
        "instanceMetatable.__newindex(p, 'x', 7, 8)\n"
        "metatableRead = p.note .. ' ' .. p.x .. ' ' .. instanceMetatable.__unm(v).n .. ' ' ..\n"
        "    (-v).n\n"
        "Negatable = nil");
    EXPECT_EQ(GlobalString("metatableRead"), "n 7 -3 -3");
    RunLua("metatableRead = nil");
}

}  // namespace
}  // namespace scripttest
