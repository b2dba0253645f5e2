// Scripts that hand the display list's Lua API what it cannot use: nil where a
// method takes an object (the case table of tests/Flash/data/
// flash_lua_nil_object_cases.lua), operators that no display class defines, and
// update rates that are no number or out of range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Script.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/FlashMovieClip.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

class FlashLuaHostileCalls : public FlashTest {
protected:
    void TearDown() override {
        RunFlashLua(
            "root, leaf, clip, text, box, failures, casesRun = nil, nil, nil, nil, nil, nil, nil");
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

TEST_F(FlashLuaHostileCalls, NilForAnObjectIsAnErrorOrTheMethodsAnswerForNone) {
    LiveSprite* root = NewSprite("root");
    LiveLeaf* leaf = NewLeaf("leaf");
    root->addChild(leaf);
    leaf->setPosition(3, 4);
    auto* clip = CreateStandAloneObject<CPrototype<FlashMovieClip>>();
    boost::intrusive_ptr<IGCRef> holdClip(GCRefOf(clip), false);
    auto* text = CreateStandAloneObject<CPrototype<NullText>>();
    boost::intrusive_ptr<IGCRef> holdText(GCRefOf(text), false);
    LiveScrollingContainer* box = CreateScrollingContainer(true, true, 0, 0, 100, 100);
    boost::intrusive_ptr<IGCRef> holdBox(GCRefOf(box), false);
    SetFlashLuaGlobal("root", D(root));
    SetFlashLuaGlobal("leaf", leaf);
    SetFlashLuaGlobal("clip", static_cast<IFlashMovieClip*>(clip));
    SetFlashLuaGlobal("text", static_cast<IFlashText*>(text));
    SetFlashLuaGlobal("box", static_cast<IScrollingContainer*>(box));
    RunFlashLua(
        "root, clip, text, box = root:Sprite(), clip:MovieClip(), text:Text(), "
        "box:ScrollingContainer()");

    testsupport::ReportRecorder reports;
    const char* source = std::getenv("ENGINE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    RunFlashLua(std::string("dofile('") + source + "/tests/Support/data/lua_case_runner.lua')");
    RunFlashLua(std::string("dofile('") + source +
                "/tests/Flash/data/flash_lua_nil_object_cases.lua')");
    EXPECT_EQ(FlashLuaString("table.concat(failures, '\\n')"), "");
    EXPECT_GT(std::atoi(FlashLuaString("casesRun").c_str()), 25);
    // Adding nil as a child, to the sprite and to the scrolling container, by
    // both methods.
    EXPECT_EQ(reports.Count(), 4u);
    for (const Checks::Report& report : reports.Reports()) {
        EXPECT_EQ(report.message, "cannot add a null display object as a child");
    }
}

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

TEST_F(FlashLuaHostileCalls, UpdateRatesThatAreNoNumberStayAndHugeOnesAreHeld) {
    LiveLeaf* leaf = NewLeaf("leaf");
    SetFlashLuaGlobal("leaf", leaf);
    struct Case {
        const char* script;
        float rate;
    };
    // Each after "leaf:setUpdateRate(2)"; 1e308 is infinite as a float.
    const Case cases[] = {
        {"leaf:setUpdateRate(1e308)", 2.0f},   {"leaf:setUpdateRate(-1e308)", 2.0f},
        {"leaf:setUpdateRate(0/0)", 2.0f},     {"leaf.updateRate = 1/0", 2.0f},
        {"leaf:setUpdateRate(2^31)", 1000.0f}, {"leaf:setUpdateRate(-3e7)", -1000.0f},
        {"leaf.updateRate = 1000", 1000.0f},   {"leaf.updateRate = -0.5", -0.5f},
        {"leaf:setUpdateRate(0)", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunFlashLua(std::string("leaf:setUpdateRate(2) ") + c.script);
        EXPECT_EQ(leaf->getUpdateRate(), c.rate);
    }
}

}  // namespace
}  // namespace flashtest
