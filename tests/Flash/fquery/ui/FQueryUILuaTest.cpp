// The Lua methods "press", "button" and "anchor" of fQueryObject: the callbacks
// they bind, heard through real touches on a stage; their reports for missing
// callbacks; and what scripts can do to a button afterwards.
#include <gtest/gtest.h>

#include <mutex>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Flash/FQueryUIKit.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fquery/ui/Anchor.h"
#include "Flash/fquery/ui/Button.h"
#include "Flash/fquery/ui/Pressable.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

using testsupport::ReportRecorder;

// A 480 × 320 stage (the mouse set up) holding a leaf "pad" at (0, 0), a sprite
// "button" at (100, 0) with 10 × 10 parts "hitTest" and "active", and a 20 × 10 leaf "box" at
// (200, 50); the Lua globals pad, button and box hold them, and uiLog collects
// what the callbacks write.
class FQueryUILuaTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        FlashLuaState();
        // A stand-alone stage; TearDown resets its touches before releasing it through
        // ReleaseIfAlive.
        stage = CreateStandAloneObject<LiveFlashStage>();
        stage->setDesignSize(480, 320);
        // Anchors follow a design-size change only in no-scale mode, so AnchorTakesTheEdgeBits
        // depends on this line.
        stage->setScaleMode(FlashStage::kNoScale);
        // With the mouse set up, the moves and ends that ClickAt sends for touch 0 drive the
        // pointer.
        stage->setUpMouse();
        pad = NewLeaf("pad");
        stage->addChild(pad);
        LiveSprite* sprite = NewSprite("button");
        // At x 100 the 10 × 10 parts cover 100 to 110, so ClickAt(105, 5) lands on the button and
        // ClickAt(5, 5) lands on pad only.
        sprite->setPosition(100, 0);
        sprite->addChild(NewLeaf("hitTest"));
        sprite->addChild(NewLeaf("active"));
        button = D(sprite);
        stage->addChild(button);
        // AnchorTakesTheEdgeBits widens the design from 480 to 580 and expects this box to move
        // from x 200 to 300.
        box = NewLeaf("box", 20, 10);
        box->setPosition(200, 50);
        stage->addChild(box);
        SetGlobal("pad", pad);
        SetGlobal("button", button);
        SetGlobal("box", box);
        // uiLog starts empty, so each test's expected string is exactly what its callbacks
        // appended, in order.
        RunFlashLua("uiLog = ''");
    }

    void TearDown() override {
        // Every global a test may set is cleared and a full collection is run, so the Lua values
        // holding pad, button and box are unreachable before the stage is released.
        RunFlashLua(
            "pad, button, box, uiLog, uiChained, uiSent, uiError, uiStop, uiFail = nil\n"
            "collectgarbage('collect')");
        // Touches are reset first, so no touch is still open when the stage is released.
        stage->resetTouches();
        ReleaseIfAlive(static_cast<IFlashSprite*>(stage));
        FlashTest::TearDown();
    }

    static void SetGlobal(const char* name, IFlashDisplayObject* object) {
        lua_State* L = FlashLuaState();
        // The recursive Script lock is held while the luabind globals table is written, and a
        // thread that already holds it can take it again.
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)[name] = object;
    }

    // Moves the mouse onto (x, y), presses and releases there.
    void ClickAt(float x, float y) {
        // The move comes first so the pointer is over the target when the press begins; a touch
        // begun elsewhere and ended over a button does not click.
        stage->touchMove(0, x, y);
        // touchBegin takes only the point, while the move and the end name touch 0, the mouse.
        stage->touchBegin(x, y);
        stage->touchEnd(0, x, y);
    }

    LiveFlashStage* stage = nullptr;
    IFlashDisplayObject* pad = nullptr;
    IFlashDisplayObject* button = nullptr;
    IFlashDisplayObject* box = nullptr;
};

TEST_F(FQueryUILuaTest, PressBindsClickToTheThirdCallbackAndChains) {
    // rawequal checks that press returned the very selector it was called on, so further calls can
    // be chained.
    RunFlashLua(
        "local s = _(pad)\n"
        "uiChained = rawequal(s:press(function() uiLog = uiLog .. 'a' end,\n"
        "                             function() uiLog = uiLog .. 'b' end,\n"
        "                             function(o) uiLog = uiLog .. 'c' .. o:getName() end), s)");
    EXPECT_EQ(FlashLuaString("uiChained"), "true");
    ClickAt(5, 5);
    // press -> a, click -> c, release -> b.
    EXPECT_EQ(FlashLuaString("uiLog"), "acpadb");
}

TEST_F(FQueryUILuaTest, ButtonCallsItsCallbackOnClickWithTheButtonCurrent) {
    // Inside the callback, _() with no argument yields the button, so o and the current selection
    // name the same object.
    RunFlashLua(
        "_(button):button(function(o)\n"
        "  uiLog = uiLog .. o:getName() .. ' ' .. _():get():getName() .. ';'\n"
        "end)");
    ClickAt(105, 5);
    // This click at (5, 5) hits pad, which has no callback, so the log holds a single entry.
    ClickAt(5, 5);
    EXPECT_EQ(FlashLuaString("uiLog"), "button button;");
    EXPECT_NE(BehaviourOf<fquery::ui::Button>(button, "button"), nullptr);
}

TEST_F(FQueryUILuaTest, MissingCallbacksAreReportedAndNothingIsEquipped) {
    // Both nil and false count as a missing callback in every position tried, and button and press
    // report the same message.
    const char* const calls[] = {
        "_(button):button(nil)",
        "_(button):button(false)",
        "_(button):press(nil, function() end, function() end)",
        "_(button):press(function() end, false, function() end)",
        "_(button):press(function() end, function() end, nil)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // Each call gets a fresh recorder, so the expected count of one is per call and does not
        // add up over the loop.
        ReportRecorder reports;
        RunFlashLua(call);
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, "button callback is nil");
        EXPECT_EQ(BehaviourOf<fquery::ui::Button>(button, "button"), nullptr);
        EXPECT_EQ(BehaviourOf<fquery::ui::Pressable>(button, "pressable"), nullptr);
        for (const char* type : {"click", "press", "release", FlashEventNames::TouchBegin}) {
            EXPECT_FALSE(EventManager::getInstance().hasHandlers(button, type)) << type;
        }
    }
}

TEST_F(FQueryUILuaTest, AnchorTakesTheEdgeBits) {
    // The selector is passed into an inline function so that rawequal compares anchor's return
    // value with that same selector.
    RunFlashLua("uiChained = (function(s) return rawequal(s:anchor(4), s) end)(_(box))");
    EXPECT_EQ(FlashLuaString("uiChained"), "true");
    fquery::ui::Anchor* anchor = BehaviourOf<fquery::ui::Anchor>(box, "anchor");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->getEdges(), 4);
    stage->setDesignSize(580, 320);
    EXPECT_EQ(FlashLuaString("_(box):position()"), "300");
}

TEST_F(FQueryUILuaTest, UnbindAllKillsAButtonForGood) {
    // unbindAll runs on the chained selector and strips every handler from the button, including
    // the Button behaviour's own touchBegin.
    RunFlashLua("_(button):button(function() uiLog = uiLog .. 'click;' end):unbindAll()");
    // The log is cleared here so that Take below sees only what the second button() call writes.
    testsupport::LogRecorder::Instance().Clear();
    // The Button behaviour is still stored, so this call only warns and binds the new callback to
    // "click", which nothing sends any more.
    RunFlashLua("_(button):button(function() uiLog = uiLog .. 'again;' end)");
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              std::vector<std::string>{":button() called twice for the same IFlashDisplayObject"});
    ClickAt(105, 5);
    // The second callback is bound, but no behaviour sends "click" any more.
    EXPECT_EQ(FlashLuaString("uiLog"), "");
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(button, FlashEventNames::TouchBegin));
}

TEST_F(FQueryUILuaTest, ACallbackThatIsNoFunctionFailsBeforeAnythingIsEquipped) {
    struct Case {
        const char* call;
        const char* key;
    };
    // Each call passes a number, a string or a table where a function belongs; each key names
    // where that method would store its behaviour.
    const Case cases[] = {
        {"_(button):button(1)", "button"},
        {"_(button):press(function() end, function() end, 1)", "pressable"},
        {"_(button):checkbox(function() end, 'x')", "checkbox"},
        {"_(button):toggleButton(1, function() end)", "toggleButton"},
        {"_(button):radio({}, 1)", "radio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The call runs under pcall, so a raised error comes back as false instead of ending the
        // script.
        RunFlashLua(std::string("uiSent = pcall(function() ") + c.call + " end)");
        EXPECT_EQ(FlashLuaString("uiSent"), "false");
        // IGCRef lets one check cover every behaviour type, whatever its key.
        EXPECT_EQ(BehaviourOf<IGCRef>(button, c.key), nullptr);
        for (const char* type : {"click", "press", "toggledOn", "selected"}) {
            EXPECT_FALSE(EventManager::getInstance().hasHandlers(button, type)) << type;
        }
    }
}

TEST_F(FQueryUILuaTest, AFailingClickHandlerStillEndsTheTouch) {
    RunFlashLua("_(button):button(function() uiLog = uiLog .. 'click;' error('boom') end)");
    ReportRecorder reports;  // the handler's Lua error is reported, then raised
    // The error escapes ClickAt from inside the release, yet the checks below show that the press
    // ended and the stage's touchEnd handler is gone.
    EXPECT_ANY_THROW(ClickAt(105, 5));
    EXPECT_EQ(reports.Count(), 1u);
    fquery::ui::Button* behaviour = BehaviourOf<fquery::ui::Button>(button, "button");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->isPressed());
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(stage, FlashEventNames::TouchEnd));
    // A touch that begins on the bare stage and ends over the button is no click.
    stage->touchMove(0, 300, 300);
    stage->touchBegin(300, 300);
    stage->touchMove(0, 105, 5);
    stage->touchEnd(0, 105, 5);
    EXPECT_EQ(FlashLuaString("uiLog"), "click;");
}

// The pressable announces by events: after a failing "click" handler nothing more is
// announced, nothing stays held, and the next press is announced again.
TEST_F(FQueryUILuaTest, AFailingClickOfAPressableAnnouncesNoReleaseAndTheNextPressAgain) {
    // uiFail makes only the click callback fail, so it can be switched off later without
    // rebinding.
    RunFlashLua(
        "uiFail = true\n"
        "_(pad):press(function() uiLog = uiLog .. 'a' end,\n"
        "             function() uiLog = uiLog .. 'b' end,\n"
        "             function() uiLog = uiLog .. 'c' if uiFail then error('boom') end end)");
    ReportRecorder reports;  // the handler's Lua error is reported, then raised
    EXPECT_ANY_THROW(ClickAt(5, 5));
    EXPECT_EQ(reports.Count(), 1u);
    // "ac" means the press and click callbacks ran and the release callback did not.
    EXPECT_EQ(FlashLuaString("uiLog"), "ac");
    fquery::ui::Pressable* behaviour = BehaviourOf<fquery::ui::Pressable>(pad, "pressable");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->isDown());
    EXPECT_FALSE(behaviour->isPressed());
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(stage, FlashEventNames::TouchEnd));
    RunFlashLua("uiFail = false");
    // With uiFail false the whole sequence runs again and appends "acb".
    ClickAt(5, 5);
    EXPECT_EQ(FlashLuaString("uiLog"), "acacb");
}

TEST_F(FQueryUILuaTest, ABareTouchBeginSentFromLuaIsALuaErrorOfTheScript) {
    RunFlashLua(
        "_(button):button(function() uiLog = uiLog .. 'click;' end)\n"
        "uiSent, uiError = pcall(function() _(button):send(TouchBegin) end)");
    EXPECT_EQ(FlashLuaString("uiSent"), "false");
    EXPECT_NE(FlashLuaString("uiError").find("bad_cast"), std::string::npos)
        << FlashLuaString("uiError");
    fquery::ui::Button* behaviour = BehaviourOf<fquery::ui::Button>(button, "button");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->isPressed());
    // The event manager is as it was: real touches click.
    ClickAt(105, 5);
    EXPECT_EQ(FlashLuaString("uiLog"), "click;");
}

TEST_F(FQueryUILuaTest, AScriptThatStopsTouchEndLeavesTheButtonPressedUntilALaterRelease) {
    RunFlashLua(
        "uiStop = true\n"
        "_(button):button(function() uiLog = uiLog .. 'click;' end)\n"
        "_(button):bind(TouchEnd, function(o, e) if uiStop then e:stopPropagation() end end)");
    ClickAt(105, 5);
    fquery::ui::Button* behaviour = BehaviourOf<fquery::ui::Button>(button, "button");
    ASSERT_NE(behaviour, nullptr);
    // The release never reached the stage, so the button stays pressed, the stage still listens
    // and no click was sent.
    EXPECT_TRUE(behaviour->isPressed());
    EXPECT_TRUE(EventManager::getInstance().hasHandlers(stage, FlashEventNames::TouchEnd));
    EXPECT_EQ(FlashLuaString("uiLog"), "");
    RunFlashLua("uiStop = false");
    // The second press begins on a button that is already pressed; its release now reaches the
    // stage, which ends the press and sends exactly one click.
    ClickAt(105, 5);
    EXPECT_FALSE(behaviour->isPressed());
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(stage, FlashEventNames::TouchEnd));
    EXPECT_EQ(FlashLuaString("uiLog"), "click;");
}

}  // namespace
}  // namespace flashtest
