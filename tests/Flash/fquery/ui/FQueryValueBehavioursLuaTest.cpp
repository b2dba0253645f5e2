// The Lua methods checkbox, toggleButton and radio: they equip the selected
// objects, bind the script's callbacks to the events the behaviours send, return
// the selection they were called on, and refuse a missing callback with a report,
// equipping and binding nothing.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Flash/FQueryFixture.h"
#include "Flash/FlashLua.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/events/EventManager.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/fquery.h"
#include "Support/ReportRecorder.h"

namespace flashtest {
namespace {

using fquery::FQuerySelector;
using testsupport::ReportRecorder;

// Three 10 x 10 controls r1, r2, r3 on the stage at x = 0, 20, 40, each a sprite
// with "check" and "hitTest" leaves; the Lua globals of the same names hold them.
class FQueryValueBehavioursLuaTest : public StagedFlashTest {
protected:
    // Each control is a sprite at x = 0, 20 or 40, with "check" and "hitTest" leaves, published to
    // Lua under the same name as r1, r2 and r3; the controls vector keeps the same objects in that
    // order for index-based helpers.
    void SetUp() override {
        StagedFlashTest::SetUp();
        lua_State* L = FlashLuaState();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "r" + std::to_string(i + 1);
            IFlashSprite* control = SpriteUnder(stage, name);
            control->setPosition(20.0f * i, 0);
            LeafUnder(control, "check");
            LeafUnder(control, "hitTest");
            controls.push_back(control);
            // The shared Lua state is written directly through luabind here, so the script's
            // recursive lock is held for each assignment.
            std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
            luabind::globals(L)[name] = static_cast<IFlashDisplayObject*>(control);
        }
        // The callbacks append with '..', which fails on a nil global, so the log must start as an
        // empty string.
        RunFlashLua("fQueryTestLog = ''");
    }
    void TearDown() override {
        // Dropping the globals and collecting releases the script's references to the controls
        // before the staged fixture tears down.
        RunFlashLua(
            "r1, r2, r3, fQueryTestLog, fQueryTestResult = nil, nil, nil, nil, nil\n"
            "collectgarbage('collect')");
        StagedFlashTest::TearDown();
    }

    // A press and release on the control, through the stage's touch routing.
    void Touch(int index) {
        // Index 1 gives x = 25, the middle of the control spanning 20 to 30, with y = 5 inside its
        // height.
        const float x = 20.0f * index + 5.0f;
        stage->touchEnd(stage->touchBegin(x, 5), x, 5);
    }
    bool HasHandlers(int index, const char* type) {
        return EventManager::getInstance().hasHandlers(controls[index], type);
    }

    std::vector<IFlashDisplayObject*> controls;
};

TEST_F(FQueryValueBehavioursLuaTest, CheckboxesAndToggleButtonsCallTheirCallbacksOnTouches) {
    for (const char* method : {"checkbox", "toggleButton"}) {
        SCOPED_TRACE(method);
        // Comparing the return value with s checks that the method hands back the selection it was
        // called on.
        RunFlashLua(
            std::string("local s = fQuery(r1):add(r2)\n") + "fQueryTestResult = s:" + method +
            "(function(o) fQueryTestLog = fQueryTestLog .. 'on ' .. tostring(o == r2) .. ' ' "
            "end, function() fQueryTestLog = fQueryTestLog .. 'off ' end) == s");
        EXPECT_EQ(FlashLuaString("fQueryTestResult"), "true");
        Touch(1);
        Touch(1);
        Touch(0);
        // The first touch on r2 turns it on ("on true"), the second turns it off ("off"), and the
        // touch on r1 turns that one on, where o is not r2 ("on false"), so the two controls
        // toggle independently.
        EXPECT_EQ(FlashLuaString("fQueryTestLog"), "on true off on false ");
        FQuerySelector both(controls[0]);
        both.add(controls[1]);
        // r1 comes first in the selection and was left on, so its answer gives true even though r2
        // is off.
        EXPECT_TRUE(fquery::queryBool(both, false));
        // The handlers are removed and the log is cleared, so the next method's callbacks fire
        // alone.
        fquery::unbindAll(both);
        RunFlashLua("fQueryTestLog = ''");
    }
}

TEST_F(FQueryValueBehavioursLuaTest, ARadioCallbackHearsTheSelectionsAfterTheInitialOne) {
    RunFlashLua(
        "local s = fQuery(r1):add(r2):add(r3)\n"
        "fQueryTestResult = s:radio(function(o, e) fQueryTestLog = fQueryTestLog .. "
        "tostring(o == r3) .. ' ' .. e.value .. ' ' end, 2) == s");
    EXPECT_EQ(FlashLuaString("fQueryTestResult"), "true");
    // Index 2 selects r2 while the group is built, before the callback is bound, so nothing is
    // logged yet.
    EXPECT_EQ(FlashLuaString("fQueryTestLog"), "");
    FQuerySelector first(controls[0]);
    EXPECT_EQ(fquery::queryNumber(first, -1.0), 2.0);
    Touch(2);
    // Touching at x = 45 selects r3, the third radio, so o equals r3 and e.value is 3.
    EXPECT_EQ(FlashLuaString("fQueryTestLog"), "true 3 ");
}

TEST_F(FQueryValueBehavioursLuaTest, AMissingCallbackIsReportedAndNothingIsEquipped) {
    struct Case {
        const char* call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"checkbox(nil, function() end)", "button callback is nil"},
        {"checkbox(function() end, false)", "button callback is nil"},
        {"toggleButton(false, nil)", "button callback is nil"},
        {"toggleButton(function() end, nil)", "button callback is nil"},
        {"radio(nil, 1)", "radio callback is nil"},
        {"radio(false, 1)", "radio callback is nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ReportRecorder reports;
        // size() still runs and gives 1, so the refused call returns the selection unchanged.
        RunFlashLua(std::string("fQueryTestResult = fQuery(r1):") + c.call + ":size()");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, c.message);
        EXPECT_EQ(FlashLuaString("fQueryTestResult"), "1");
        for (const char* type : {"touchBegin", "toggledOn", "toggledOff", "selected"}) {
            // No behaviour event has a handler on r1, which shows that nothing was equipped.
            EXPECT_FALSE(HasHandlers(0, type)) << type;
        }
    }
}

}  // namespace
}  // namespace flashtest
