// The metatable of bound classes, taken past its protection with the debug library:
// each of its functions (__call, __index, __newindex, __tostring, __gc) called with
// what is no bound class raises a Lua error under pcall, a table given that
// metatable included; called with a class, they still construct, read and write
// static members and name it, also with more arguments than Lua passes.
#include <string>

#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripttest {
namespace {

TEST_F(ScriptTest, TheClassMetatableRefusesWhatIsNoBoundClass) {
    Lua();
    RunLua(
        "classMetatable = debug.getmetatable(IPoint)\n"
        "classLookalike = setmetatable({}, classMetatable)");
    struct Case {
        const char* value;
        const char* type;
    };
    const Case cases[] = {
        {"5", "number"},
        {"nil", "nil"},
        {"'text'", "string"},
        {"print", "function"},
        {"{}", "table"},
        {"classLookalike", "table"},
        {"newproxy(true)", "userdata"},
        {"IPoint(1, 2)", "userdata"},
    };
    for (const Case& c : cases) {
        for (const std::string metamethod :
             {"__call", "__index", "__newindex", "__tostring", "__gc"}) {
            SCOPED_TRACE(metamethod + " of " + c.value);
            RunLua("local ok, e = pcall(classMetatable." + metamethod + ", " + c.value +
                   ", 'x', 1)\nmetatableOk, metatableError = tostring(ok), tostring(e)");
            EXPECT_EQ(GlobalString("metatableOk"), "false");
            EXPECT_EQ(GlobalString("metatableError"), "bad argument #1 to '" + metamethod +
                                                          "' (bound class expected, got " + c.type +
                                                          ")");
        }
    }
    // Calling or deriving from the table that carries a class's metatable.
    RunLua(
        "metatableCall = select(2, pcall(classLookalike, 1, 2))\n"
        "metatableDerive = select(2, pcall(function() class 'Derived'(classLookalike) end))");
    EXPECT_EQ(GlobalString("metatableCall"),
              "bad argument #1 to '__call' (bound class expected, got table)");
    EXPECT_EQ(GlobalString("metatableDerive"), "expected class to derive from or a newline");
    RunLua(
        "classMetatable, classLookalike, metatableOk, metatableError = nil, nil, nil, nil\n"
        "metatableCall, metatableDerive, Derived = nil, nil, nil");
}

TEST_F(ScriptTest, TheClassMetatableStillServesItsClass) {
    Lua();
    // Each function called as Lua calls it and with a value more.
    RunLua(
        "local classMetatable = debug.getmetatable(IPoint)\n"
        "local p = classMetatable.__call(IPoint, 3, 4)\n"
        "classMetatable.__newindex(IPoint, 'metatableProbe', 5, 'extra')\n"
        "local layerStatic = classMetatable.__index(Layer, 'DISABLE_DRAW', 'extra')\n"
        "metatableRead = p.x .. ' ' .. p.y .. ' ' .. IPoint.metatableProbe .. ' ' ..\n"
        "    classMetatable.__index(IPoint, 'metatableProbe') .. ' ' ..\n"
        "    tostring(layerStatic == Layer.DISABLE_DRAW) .. ' ' ..\n"
        "    tostring(classMetatable.__tostring(IPoint, 'extra') == tostring(IPoint)) .. ' ' ..\n"
        "    tostring(IPoint)\n"
        "IPoint.metatableProbe = nil");
    EXPECT_EQ(GlobalString("metatableRead").rfind("3 4 5 5 true true class IPoint", 0), 0u)
        << GlobalString("metatableRead");
    RunLua("metatableRead = nil");
}

}  // namespace
}  // namespace scripttest
