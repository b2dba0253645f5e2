// Touch routing on a stage: the recorded sequence of (event, target, current
// target, phase) that recording handlers on every object hear for presses, moves
// between objects, releases over nothing, a second touch, a cancel and the mouse
// set-up.
#include <gtest/gtest.h>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/TouchEvent.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

// stage > sprite > {button at (0, 0), sibling at (20, 0)}, 10 x 10 each.
class TouchRoutingTest : public StagedFlashTest {
protected:
    void SetUp() override {
        StagedFlashTest::SetUp();
        sprite = S(NewSprite("sprite"));
        button = NewLeaf("button");
        sibling = NewLeaf("sibling");
        // Each object is 10 x 10, so (5, 5) lies in the button, (25, 5) in the sibling, and (100,
        // 100) in neither.
        sibling->setPosition(20, 0);
        stage->addChild(sprite);
        sprite->addChild(button);
        sprite->addChild(sibling);
        for (IFlashDisplayObject* o :
             {stageObject, static_cast<IFlashDisplayObject*>(sprite), button, sibling}) {
            Watch(o);
        }
    }
    // Every touch event the object hears, in both phases, as
    // "<type> <target> <current target> <phase>".
    void Watch(IFlashDisplayObject* object) {
        Strings* out = &log;
        // Each line has the form "<type> <target> <current target> <phase>". Phase-1 lines whose
        // target and current target are equal show delivery to one object alone.
        const EventManager::Function record = [out](FlashEvent& e) {
            out->push_back(e.getType() + " " + e.getTarget()->getName() + " " +
                           e.getCurrentTarget()->getName() + " " + std::to_string(e.getPhase()));
        };
        for (const char* type :
             {FlashEventNames::TouchBegin, FlashEventNames::TouchEnd, FlashEventNames::TouchMove,
              FlashEventNames::TouchLeave, FlashEventNames::TouchEnter,
              FlashEventNames::TouchPassiveMove, FlashEventNames::TouchCancel,
              FlashEventNames::Rollover, FlashEventNames::Rollout}) {
            // Identities 1 and 2 let the same callable be registered once for capture and once for
            // the other phases.
            EventManager::getInstance().addHandler(object, type, {record, 1}, true);
            EventManager::getInstance().addHandler(object, type, {record, 2}, false);
        }
    }
    // The lines of a dispatch to the target below the sprite: capture, target,
    // upward.
    static Strings Dispatched(const std::string& type, const std::string& target) {
        // This assumes a target two levels below the stage. The target's own capture handler never
        // runs, so the target appears only at phase 1.
        return {type + " " + target + " stage 0", type + " " + target + " sprite 0",
                type + " " + target + " " + target + " 1", type + " " + target + " sprite 2",
                type + " " + target + " stage 2"};
    }
    static Strings Join(std::initializer_list<Strings> parts) {
        Strings all;
        for (const Strings& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    Strings Take() {
        Strings taken;
        // The swap empties the log, so each check sees only what happened since the previous Take.
        taken.swap(log);
        return taken;
    }

    IFlashSprite* sprite = nullptr;
    IFlashDisplayObject* button = nullptr;
    IFlashDisplayObject* sibling = nullptr;
    Strings log;
};

TEST_F(TouchRoutingTest, AFirstTouchEntersRollsOverAndBegins) {
    // The first touch gets id 0. Each rollover line is delivered to one object alone, from the
    // button up to the stage.
    EXPECT_EQ(stage->touchBegin(5, 5), 0);
    EXPECT_EQ(
        Take(),
        Join({Dispatched("touchEnter", "button"),
              {"rollover button button 1", "rollover sprite sprite 1", "rollover stage stage 1"},
              Dispatched("touchBegin", "button")}));
    EXPECT_EQ(stage->getObjectUnder(0), button);
    EXPECT_EQ(stage->getActiveTouches(), 1);
}

TEST_F(TouchRoutingTest, MovingToASiblingLeavesOneAndEntersTheOther) {
    stage->touchBegin(5, 5);
    Take();
    // The sprite and stage stay under the touch, so only the button rolls out and only the sibling
    // rolls over.
    stage->touchMove(0, 25, 5);
    EXPECT_EQ(Take(), Join({Dispatched("touchLeave", "button"),
                            Dispatched("touchEnter", "sibling"),
                            {"rollout button button 1", "rollover sibling sibling 1"},
                            Dispatched("touchMove", "sibling")}));
}

TEST_F(TouchRoutingTest, ReleasingOverNothingEndsOnTheStage) {
    stage->touchBegin(5, 5);
    Take();
    // With nothing under (100, 100), touchEnter and touchEnd go to the stage alone. The stage
    // never rolls out, but the button and sprite do.
    stage->touchEnd(0, 100, 100);
    EXPECT_EQ(Take(), Join({Dispatched("touchLeave", "button"),
                            {"touchEnter stage stage 1", "rollout button button 1",
                             "rollout sprite sprite 1", "touchEnd stage stage 1"}}));
    EXPECT_EQ(stage->getObjectUnder(0), nullptr);
    EXPECT_EQ(stage->getActiveTouches(), 0);
}

TEST_F(TouchRoutingTest, ASecondTouchWhileOneIsHeldStaysSilent) {
    stage->touchBegin(5, 5);
    Take();
    // The second touch gets id 1. Its move and end produce no lines, and its end leaves the active
    // count at 1.
    EXPECT_EQ(stage->touchBegin(25, 5), 1);
    stage->touchMove(1, 26, 5);
    stage->touchEnd(1, 26, 5);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(stage->getActiveTouches(), 1);
    // The first touch goes on as before.
    stage->touchEnd(0, 5, 5);
    EXPECT_EQ(Take(), Dispatched("touchEnd", "button"));
    EXPECT_EQ(stage->getActiveTouches(), 0);
}

TEST_F(TouchRoutingTest, ACancelForgetsTheObjectAndTheNextMoveEntersAgain) {
    stage->touchBegin(5, 5);
    Take();
    stage->touchCancel(0);
    // After the cancel nothing is under touch 0. A move without a press is then a passive move,
    // and it enters and rolls over again.
    EXPECT_EQ(Take(), Dispatched("touchCancel", "button"));
    EXPECT_EQ(stage->getObjectUnder(0), nullptr);
    stage->touchMove(0, 6, 6);
    EXPECT_EQ(
        Take(),
        Join({Dispatched("touchEnter", "button"),
              {"rollover button button 1", "rollover sprite sprite 1", "rollover stage stage 1"},
              Dispatched("touchPassiveMove", "button")}));
}

TEST_F(TouchRoutingTest, TheMouseIsTouchZeroAndMustComeFirst) {
    stage->setUpMouse();
    // Between presses the mouse hovers: passive moves that track the object.
    stage->touchMove(0, 5, 5);
    // No press has happened, so the move is passive. Its last line is the upward phase at the
    // stage.
    EXPECT_EQ(Take().back(), "touchPassiveMove button stage 2");
    // A release that another widget's press caused ends nothing here and leaves
    // the next press heard.
    stage->touchEnd(0, 5, 5);
    Take();
    EXPECT_EQ(stage->getActiveTouches(), 0);
    EXPECT_EQ(stage->touchBegin(5, 5), 0);
    EXPECT_EQ(Take().back(), "touchBegin button stage 2");

    testsupport::ReportRecorder reports;
    // A second set-up while touch 0 is in use raises a report and leaves the touch in use.
    stage->setUpMouse();
    EXPECT_TRUE(reports.HasMessage("no touches allowed before mouse input"));
    EXPECT_EQ(stage->getTouch(0)->inUse, true);
}

TEST_F(TouchRoutingTest, TouchEventsCarryTheirPointInEachHandlersSpace) {
    Strings seen;
    EventManager::getInstance().addHandler(
        sibling, FlashEventNames::TouchBegin,
        {[&seen](FlashEvent& e) {
             TouchEvent& t = static_cast<TouchEvent&>(e);
             seen.push_back(std::to_string(static_cast<int>(t.getGlobalX())) + " " +
                            std::to_string(static_cast<int>(t.getLocalX())) + " " +
                            std::to_string(t.getTouchId()));
         },
         3},
        false);
    // The sibling sits at x = 20, so a global x of 27 is a local x of 7. The touch id is 0 because
    // this is the first touch.
    stage->touchBegin(27, 5);
    EXPECT_EQ(seen, (Strings{"27 7 0"}));
}

}  // namespace
