// Scripts that hand the display list's Lua API what it cannot use: operators that
// no display class defines.
#include <gtest/gtest.h>

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Script.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashMovieClip.h"

namespace flashtest {
namespace {

class FlashLuaHostileCalls : public FlashTest {
protected:
    void TearDown() override {
        RunFlashLua("root, clip = nil, nil");
        Script::CollectGarbage();
        FlashTest::TearDown();
    }

    // The error the expression raises (when it raises none: its value, or "no
    // error").
    static std::string ErrorOf(const std::string& expression) {
        return FlashLuaString("select(2, pcall(function() return " + expression +
                              " end)) or 'no error'");
    }
};

TEST_F(FlashLuaHostileCalls, OperatorsNoDisplayClassDefinesAreLuaErrors) {
    LiveSprite* sprite = NewSprite("sprite");
    auto* clip = CreateStandAloneObject<CPrototype<FlashMovieClip>>();
    boost::intrusive_ptr<IGCRef> holdClip(GCRefOf(clip), false);
    SetFlashLuaGlobal("root", D(sprite));
    SetFlashLuaGlobal("clip", static_cast<IFlashMovieClip*>(clip));
    RunFlashLua("root, clip = root:Sprite(), clip:MovieClip()");
    struct Case {
        const char* expression;
        const char* error;
    };
    const Case cases[] = {
        {"'name: ' .. root", "no operator '..' (__concat) for string and Sprite"},
        {"1 + root", "no operator '+' (__add) for number and Sprite"},
        {"root + 1", "no operator '+' (__add) for Sprite and number"},
        {"root * clip", "no operator '*' (__mul) for Sprite and MovieClip"},
        {"clip < root", "no operator '<' (__lt) for MovieClip and Sprite"},
        {"-clip", "no operator '- (unary)' (__unm) for MovieClip"},
        // A class that defines the operator still gets the other operand first.
        {"2 * linear(0, 1)", "No matching overload found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string error = ErrorOf(c.expression);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(FlashLuaString("root == root:Sprite() and root ~= clip"), "true");
    EXPECT_EQ(FlashLuaString("root:getName()"), "sprite");
}

}  // namespace
}  // namespace flashtest
