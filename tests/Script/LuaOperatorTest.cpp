// Operators on objects of the main Lua API whose classes define none: a Lua error
// naming the operator and the operand types, whichever side the object stands on,
// under pcall, with the state usable afterwards; equality and tostring keep
// working.
#include <string>

#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripttest {
namespace {

TEST_F(ScriptTest, OperatorsMissingFromABoundClassRaiseErrorsNamingTheOperands) {
    Lua();
    struct Case {
        const char* expression;
        const char* error;
    };
    const Case cases[] = {
        {"'name: ' .. GUI", "no operator '..' (__concat) for string and GUIManager"},
        {"1 + GUI", "no operator '+' (__add) for number and GUIManager"},
        {"2 ^ GUI", "no operator '^' (__pow) for number and GUIManager"},
        {"GUI - 1", "no operator '-' (__sub) for GUIManager and number"},
        {"GUI * Screen", "no operator '*' (__mul) for GUIManager and ScreenImpl"},
        {"{} / GUI", "no operator '/' (__div) for table and GUIManager"},
        {"GUI % true", "no operator '%' (__mod) for GUIManager and boolean"},
        {"GUI < Screen", "no operator '<' (__lt) for GUIManager and ScreenImpl"},
        {"Screen <= GUI", "no operator '<=' (__le) for ScreenImpl and GUIManager"},
        {"-GUI", "no operator '- (unary)' (__unm) for GUIManager"},
        {"#GUI", "no operator '#' (__len) for GUIManager"},
        {"GUI(1, 2)", "no operator '()' (__call) for GUIManager"},
        // The metamethod itself, taken past the protected metatable, with no bound
        // operand at all.
        {"debug.getmetatable(GUI).__add(1, 2)", "no operator '+' (__add) for number and number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        RunLua(std::string("local ok, e = pcall(function() return ") + c.expression +
               " end)\noperatorOk, operatorError = tostring(ok), tostring(e)");
        EXPECT_EQ(GlobalString("operatorOk"), "false");
        // After the position of the script line that used the operator.
        const std::string error = GlobalString("operatorError");
        const std::string expected = c.error;
        EXPECT_TRUE(error.size() > expected.size() &&
                    error.compare(error.size() - expected.size(), expected.size(), expected) == 0)
            << error;
    }
    RunLua(
        "same = tostring(GUI == GUI)\n"
        "different = tostring(GUI == Screen)\n"
        "text = tostring(GUI)\n"
        "operatorOk, operatorError = nil, nil");
    EXPECT_EQ(GlobalString("same"), "true");
    EXPECT_EQ(GlobalString("different"), "false");
    EXPECT_EQ(GlobalString("text").rfind("GUIManager object: ", 0), 0u);
}

}  // namespace
}  // namespace scripttest
