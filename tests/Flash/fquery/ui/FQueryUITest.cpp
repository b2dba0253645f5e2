// The fquery UI behaviours on a real stage: pressables and buttons driven by the
// stage's touch routing (the mouse as touch 0), anchors driven by stage layouts.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Flash/FQueryUIKit.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/ResizeEvent.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/ui/Anchor.h"
#include "Flash/fquery/ui/Button.h"
#include "Flash/fquery/ui/Pressable.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;
using fquery::FQuerySelector;
using fquery::ui::Anchor;
using fquery::ui::Button;
using fquery::ui::Pressable;

namespace {

using Strings = std::vector<std::string>;

// What the pointer (the mouse, touch 0) does, or an event sent straight to the
// control where the routing cannot produce it in that state.
enum class PointerStep {
    Over,         // moves onto the control
    Off,          // moves off it, onto the bare stage
    Begin,        // presses where it is
    End,          // releases where it is
    Cancel,       // the touch is cancelled
    DirectBegin,  // "touchBegin" dispatched to the control
    DirectOver,   // "rollover" sent to the control alone
    DirectOut,    // "rollout" sent to the control alone
    Disable,      // "disable" dispatched to the control
    Enable,       // "enable" dispatched to the control
};

// A stage 480 × 320 with the mouse set up, the pointer resting on the bare stage.
class FQueryStageScene {
public:
    FQueryStageScene() {
        stage = CreateStandAloneObject<LiveFlashStage>();
        root = static_cast<IFlashSprite*>(stage);
        root->setName("stage");
        stage->setDesignSize(480, 320);
        stage->setUpMouse();
    }
    ~FQueryStageScene() {
        stage->resetTouches();
        ReleaseIfAlive(root);
        FlashMarkSweep::shutdown();
    }
    FQueryStageScene(const FQueryStageScene&) = delete;
    FQueryStageScene& operator=(const FQueryStageScene&) = delete;

    // control is the object the direct steps go to; (x, y) a point on it.
    void Run(PointerStep step, IFlashDisplayObject* control, float x = 5, float y = 5) {
        EventManager& events = EventManager::getInstance();
        switch (step) {
            case PointerStep::Over:
                MoveTo(x, y);
                break;
            case PointerStep::Off:
                MoveTo(300, 300);
                break;
            case PointerStep::Begin:
                stage->touchBegin(px, py);
                break;
            case PointerStep::End:
                stage->touchEnd(0, px, py);
                break;
            case PointerStep::Cancel:
                stage->touchCancel(0);
                break;
            case PointerStep::DirectBegin: {
                TouchEvent event(FlashEventNames::TouchBegin, 0, px, py);
                events.dispatch(control, event);
                break;
            }
            case PointerStep::DirectOver: {
                TouchEvent event(FlashEventNames::Rollover, 0, px, py);
                events.dispatchToTarget(control, event);
                break;
            }
            case PointerStep::DirectOut: {
                TouchEvent event(FlashEventNames::Rollout, 0, px, py);
                events.dispatchToTarget(control, event);
                break;
            }
            case PointerStep::Disable:
            case PointerStep::Enable: {
                FlashEvent event(step == PointerStep::Disable ? "disable" : "enable", true);
                events.dispatch(control, event);
                break;
            }
        }
    }
    void MoveTo(float x, float y) {
        px = x;
        py = y;
        stage->touchMove(0, x, y);
    }
    // Whether the stage root holds touch-end handlers (only behaviours bind them).
    bool RootListens() const {
        return EventManager::getInstance().hasHandlers(root, FlashEventNames::TouchEnd);
    }

    LiveFlashStage* stage = nullptr;
    IFlashDisplayObject* root = nullptr;
    float px = 300;
    float py = 300;
};

class FQueryUITest : public FlashTest {};

// ---- Pressable ------------------------------------------------------------------

TEST_F(FQueryUITest, PressableStateTableEveryCell) {
    using P = PointerStep;
    const std::vector<P> idle;
    const std::vector<P> over = {P::Over};
    const std::vector<P> heldOff = {P::Over, P::Begin, P::Off};
    const std::vector<P> heldOver = {P::Over, P::Begin};
    struct Cell {
        const char* name;
        std::vector<P> reach;
        P step;
        bool down;
        bool hovered;
        Strings sent;
    };
    const Cell cells[] = {
        {"idle, touchBegin", idle, P::DirectBegin, true, false, {}},
        {"idle, rollover", idle, P::Over, false, true, {}},
        {"idle, rollout", idle, P::DirectOut, false, false, {}},
        {"idle, touchEnd", idle, P::End, false, false, {}},
        {"idle, touchCancel", idle, P::Cancel, false, false, {}},
        {"over, touchBegin", over, P::Begin, true, true, {"press pad"}},
        {"over, rollover", over, P::DirectOver, false, true, {}},
        {"over, rollout", over, P::Off, false, false, {}},
        {"over, touchEnd", over, P::End, false, true, {}},
        {"over, touchCancel", over, P::Cancel, false, true, {}},
        {"held off, touchBegin", heldOff, P::DirectBegin, true, false, {}},
        {"held off, rollover", heldOff, P::Over, true, true, {"press pad"}},
        {"held off, rollout", heldOff, P::DirectOut, true, false, {}},
        {"held off, touchEnd", heldOff, P::End, false, false, {}},
        {"held off, touchCancel", heldOff, P::Cancel, false, false, {}},
        {"held over, touchBegin", heldOver, P::DirectBegin, true, true, {}},
        {"held over, rollover", heldOver, P::DirectOver, true, true, {}},
        {"held over, rollout", heldOver, P::Off, true, false, {"release pad"}},
        {"held over, touchEnd", heldOver, P::End, false, true, {"click pad", "release pad"}},
        {"held over, touchCancel", heldOver, P::Cancel, false, true, {"release pad"}},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.name);
        FQueryStageScene scene;
        IFlashDisplayObject* pad = NewLeaf("pad");
        scene.stage->addChild(pad);
        FQuerySelector selection(pad);
        fquery::ui::CreatePressables(selection);
        Pressable* pressable = BehaviourOf<Pressable>(pad, "pressable");
        ASSERT_NE(pressable, nullptr);
        Strings sent;
        RecordSentEvents(pad, sent, {"press", "release", "click"});
        for (P step : cell.reach) {
            scene.Run(step, pad);
        }
        sent.clear();
        scene.Run(cell.step, pad);
        EXPECT_EQ(pressable->isDown(), cell.down);
        EXPECT_EQ(pressable->isHovered(), cell.hovered);
        EXPECT_EQ(pressable->isPressed(), cell.down && cell.hovered);
        EXPECT_EQ(sent, cell.sent);
        // The root hears the end of the touch exactly while the pressable is down.
        EXPECT_EQ(scene.RootListens(), cell.down);
    }
}

TEST_F(FQueryUITest, PressableEventOrderOverWholeTouches) {
    using P = PointerStep;
    struct Touch {
        const char* name;
        std::vector<P> steps;
        Strings sent;
    };
    const Touch touches[] = {
        {"pressed and released over",
         {P::Over, P::Begin, P::End},
         {"press pad", "click pad", "release pad"}},
        {"moved off and back",
         {P::Over, P::Begin, P::Off, P::Over, P::End},
         {"press pad", "release pad", "press pad", "click pad", "release pad"}},
        {"released off", {P::Over, P::Begin, P::Off, P::End}, {"press pad", "release pad"}},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(touch.name);
        FQueryStageScene scene;
        // The pad is a sprite: hovering its child hovers it.
        LiveSprite* pad = NewSprite("pad");
        pad->addChild(NewLeaf("face"));
        scene.stage->addChild(D(pad));
        FQuerySelector selection(D(pad));
        fquery::ui::CreatePressables(selection);
        Strings sent;
        RecordSentEvents(D(pad), sent, {"press", "release", "click"});
        for (P step : touch.steps) {
            scene.Run(step, D(pad));
        }
        EXPECT_EQ(sent, touch.sent);
        EXPECT_FALSE(scene.RootListens());
    }
}

// ---- Button ---------------------------------------------------------------------

// A button sprite at (x, 0) with 10 × 10 parts "hitTest", "active" and, when asked,
// "pressed".
LiveSprite* NewFQueryButtonSprite(const std::string& name, float x, bool withPressedPart) {
    LiveSprite* button = NewSprite(name);
    button->setPosition(x, 0);
    button->addChild(NewLeaf("hitTest"));
    button->addChild(NewLeaf("active"));
    if (withPressedPart) {
        button->addChild(NewLeaf("pressed"));
    }
    return button;
}

// "active" or "pressed" with the shown part's tint ("white", "grey", or its
// channels), or "none" when no part shows.
std::string ButtonLook(IFlashSprite* button) {
    std::string look;
    for (const char* name : {"active", "pressed"}) {
        IFlashDisplayObject* part = button->getChildByName(name);
        if (part == nullptr || !part->getVisible()) {
            continue;
        }
        const Color& c = part->getColor();
        std::string tint;
        if (c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255) {
            tint = "white";
        } else if (c.red == 136 && c.green == 136 && c.blue == 136 && c.alpha == 136) {
            tint = "grey";
        } else {
            tint = std::to_string(c.red) + "/" + std::to_string(c.green) + "/" +
                   std::to_string(c.blue) + "/" + std::to_string(c.alpha);
        }
        look += (look.empty() ? "" : " + ") + std::string(name) + " " + tint;
    }
    return look.empty() ? "none" : look;
}

TEST_F(FQueryUITest, ButtonLookFollowsPressHoverAndEnabling) {
    using P = PointerStep;
    struct Run {
        const char* name;
        std::vector<P> steps;
        Strings looks;  // after each step
        Strings clicks;
    };
    const Run runs[] = {
        {"pressed and released over",
         {P::Over, P::Begin, P::End},
         {"active white", "pressed white", "active white"},
         {"click button"}},
        {"moved off and released",
         {P::Over, P::Begin, P::Off, P::End},
         {"active white", "pressed white", "active white", "active white"},
         {}},
        {"moved off and back",
         {P::Over, P::Begin, P::Off, P::Over, P::End},
         {"active white", "pressed white", "active white", "pressed white", "active white"},
         {"click button"}},
        {"disabled: presses and hover ignored",
         {P::Disable, P::Over, P::Begin, P::End},
         {"active grey", "active grey", "active grey", "active grey"},
         {}},
        {"disabled while held still clicks",
         {P::Over, P::Begin, P::Disable, P::End},
         {"active white", "pressed white", "pressed grey", "active grey"},
         {"click button"}},
        {"enabled again", {P::Disable, P::Enable}, {"active grey", "active white"}, {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        FQueryStageScene scene;
        LiveSprite* button = NewFQueryButtonSprite("button", 0, true);
        scene.stage->addChild(D(button));
        FQuerySelector selection(D(button));
        fquery::ui::CreateButtons(selection);
        EXPECT_EQ(ButtonLook(S(button)), "active white");
        EXPECT_EQ(button->getChildByName("hitTest")->getAlpha(), 0.0f);
        EXPECT_TRUE(button->getChildByName("hitTest")->getVisible());
        Strings clicks;
        RecordSentEvents(D(button), clicks, {"click"});
        Strings looks;
        for (P step : run.steps) {
            scene.Run(step, D(button));
            looks.push_back(ButtonLook(S(button)));
        }
        EXPECT_EQ(looks, run.looks);
        EXPECT_EQ(clicks, run.clicks);
        EXPECT_FALSE(scene.RootListens());
    }
}

TEST_F(FQueryUITest, ButtonWithoutPressedPartShowsNothingWhilePressedOver) {
    FQueryStageScene scene;
    LiveSprite* button = NewFQueryButtonSprite("button", 0, false);
    scene.stage->addChild(D(button));
    FQuerySelector selection(D(button));
    fquery::ui::CreateButtons(selection);
    scene.Run(PointerStep::Over, D(button));
    scene.Run(PointerStep::Begin, D(button));
    EXPECT_EQ(ButtonLook(S(button)), "none");
    scene.Run(PointerStep::Off, D(button));
    EXPECT_EQ(ButtonLook(S(button)), "active white");
}

TEST_F(FQueryUITest, TouchEndStoppedBeforeTheRootLeavesTheButtonPressed) {
    FQueryStageScene scene;
    // stage > panel > button: a handler on the panel may stop the release.
    LiveSprite* panel = NewSprite("panel");
    scene.stage->addChild(D(panel));
    LiveSprite* button = NewFQueryButtonSprite("button", 0, true);
    panel->addChild(D(button));
    FQuerySelector selection(D(button));
    fquery::ui::CreateButtons(selection);
    Button* behaviour = BehaviourOf<Button>(D(button), "button");
    ASSERT_NE(behaviour, nullptr);
    Strings clicks;
    RecordSentEvents(D(button), clicks, {"click"});
    bool stopping = true;
    EventManager::getInstance().addHandler(D(panel), FlashEventNames::TouchEnd,
                                           {[&stopping](FlashEvent& e) {
                                                if (stopping) {
                                                    e.stopPropagation();
                                                }
                                            },
                                            7},
                                           false);

    scene.Run(PointerStep::Over, D(button));
    scene.Run(PointerStep::Begin, D(button));
    scene.Run(PointerStep::End, D(button));
    EXPECT_TRUE(behaviour->isPressed());
    EXPECT_TRUE(scene.RootListens());
    EXPECT_EQ(ButtonLook(S(button)), "pressed white");
    EXPECT_EQ(clicks, Strings{});

    // The next release that reaches the root ends the press.
    stopping = false;
    scene.Run(PointerStep::Begin, D(button));
    scene.Run(PointerStep::End, D(button));
    EXPECT_FALSE(behaviour->isPressed());
    EXPECT_FALSE(scene.RootListens());
    EXPECT_EQ(clicks, Strings{"click button"});
}

// stage > outer button (20 × 10 face at (0, 0)) > inner button at (0, 0).
struct NestedFQueryButtons {
    explicit NestedFQueryButtons(FQueryStageScene& scene) {
        outer = NewSprite("outer");
        outer->addChild(NewLeaf("hitTest", 20, 10));
        outer->addChild(NewLeaf("active", 20, 10));
        inner = NewFQueryButtonSprite("inner", 0, true);
        outer->addChild(D(inner));
        scene.stage->addChild(D(outer));
        FQuerySelector selection(D(outer));
        selection.add(D(inner));
        fquery::ui::CreateButtons(selection);
        outerButton = BehaviourOf<Button>(D(outer), "button");
        innerButton = BehaviourOf<Button>(D(inner), "button");
        RecordSentEvents(D(outer), clicks, {"click"});
        RecordSentEvents(D(inner), clicks, {"click"});
    }
    LiveSprite* outer = nullptr;
    LiveSprite* inner = nullptr;
    Button* outerButton = nullptr;
    Button* innerButton = nullptr;
    Strings clicks;
};

TEST_F(FQueryUITest, NestedButtonsPressedByOneTouchOnlyTheFirstHeardClicks) {
    FQueryStageScene scene;
    NestedFQueryButtons buttons(scene);
    ASSERT_NE(buttons.outerButton, nullptr);
    ASSERT_NE(buttons.innerButton, nullptr);
    scene.Run(PointerStep::Over, D(buttons.inner), 5, 5);
    scene.Run(PointerStep::Begin, nullptr);
    EXPECT_TRUE(buttons.innerButton->isPressed());
    EXPECT_TRUE(buttons.outerButton->isPressed());
    scene.Run(PointerStep::End, nullptr);
    // The root kept the inner button's handlers (its touchBegin ran first).
    EXPECT_EQ(buttons.clicks, Strings{"click inner"});
    EXPECT_FALSE(buttons.innerButton->isPressed());
    EXPECT_TRUE(buttons.outerButton->isPressed());
    EXPECT_FALSE(scene.RootListens());

    // The outer one stays pressed until its own next press and release.
    buttons.clicks.clear();
    scene.Run(PointerStep::Over, D(buttons.outer), 15, 5);
    scene.Run(PointerStep::Begin, nullptr);
    scene.Run(PointerStep::End, nullptr);
    EXPECT_EQ(buttons.clicks, Strings{"click outer"});
    EXPECT_FALSE(buttons.outerButton->isPressed());
}

TEST_F(FQueryUITest, NestedButtonDestroyedWhileHeldLeavesNothingBehind) {
    for (const bool destroyInner : {true, false}) {
        SCOPED_TRACE(destroyInner ? "inner destroyed" : "outer destroyed");
        FQueryStageScene scene;
        NestedFQueryButtons buttons(scene);
        scene.Run(PointerStep::Over, D(buttons.inner), 5, 5);
        scene.Run(PointerStep::Begin, nullptr);
        // The pointer leaves both, so the routing holds neither; then one of them
        // leaves the display list and two collections destroy it with its button.
        scene.Run(PointerStep::Off, nullptr);
        if (destroyInner) {
            buttons.outer->removeChild(D(buttons.inner));
        } else {
            scene.stage->removeChild(D(buttons.outer));
            // The inner one stays on the stage.
            buttons.outer->removeChild(D(buttons.inner));
            scene.stage->addChild(D(buttons.inner));
        }
        FlashMarkSweep::collect();
        FlashMarkSweep::collect();
        // The dead object's storage left the dictionary; the second collection
        // destroyed it with the button.
        EXPECT_EQ(fquery::LocalStorageDictionary::instance()->size(), 1u);
        // The release reaches the root: whatever handler is left there must call a
        // live button (AddressSanitizer watches).
        scene.Run(PointerStep::End, nullptr);
        EXPECT_FALSE(scene.RootListens());
        EXPECT_EQ(buttons.clicks, Strings{});
        Button* survivor =
            BehaviourOf<Button>(destroyInner ? D(buttons.outer) : D(buttons.inner), "button");
        ASSERT_NE(survivor, nullptr);
    }
}

// A sprite "control" with the parts "active" and "pressed" on the stage, made a
// button or a pressable; only the stage holds it.
LiveSprite* StagedControl(FQueryStageScene& scene, bool button) {
    LiveSprite* control = NewSprite("control");
    control->addChild(NewLeaf("active"));
    control->addChild(NewLeaf("pressed"));
    scene.stage->addChild(D(control));
    FQuerySelector selection(D(control));
    if (button) {
        fquery::ui::CreateButtons(selection);
    } else {
        fquery::ui::CreatePressables(selection);
    }
    return control;
}

// The collector frees a dead object one collection before the behaviours stored
// for it; a release that reaches the root in between must touch neither the object
// nor its parts, and must leave no handler on the root.
TEST_F(FQueryUITest, ReleaseAfterTheHeldObjectDiedTouchesNothing) {
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "button" : "pressable");
        FQueryStageScene scene;
        LiveSprite* control = StagedControl(scene, button);
        scene.Run(PointerStep::Over, D(control));
        scene.Run(PointerStep::Begin, nullptr);
        ASSERT_TRUE(scene.RootListens());
        // Off the control, so the routing holds nothing of it either.
        scene.Run(PointerStep::Off, nullptr);
        scene.stage->removeChild(D(control));
        // Declares the control dead and frees it; its behaviour lives on.
        FlashMarkSweep::collect();
        scene.Run(PointerStep::End, nullptr);
        EXPECT_FALSE(scene.RootListens());
        FlashMarkSweep::collect();
        EXPECT_EQ(fquery::LocalStorageDictionary::instance()->size(), 0u);
    }
}

// A delivery runs its own copies of the handlers it found: when a handler before
// the control's lets the collector free the control and then its behaviour, the
// copy of the behaviour's root handler does nothing.
TEST_F(FQueryUITest, AControlFreedDuringItsReleaseHearsNothingOfIt) {
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "button" : "pressable");
        FQueryStageScene scene;
        LiveSprite* control = StagedControl(scene, button);
        const EventManager::Callback collecting(
            [&](FlashEvent&) {
                scene.stage->removeChild(D(control));
                FlashMarkSweep::collect();  // the control
                FlashMarkSweep::collect();  // its behaviour
            },
            0xc011u);
        EventManager::getInstance().addHandler(scene.root, FlashEventNames::TouchEnd, collecting,
                                               false);
        scene.Run(PointerStep::Over, D(control));
        scene.Run(PointerStep::Begin, nullptr);
        scene.Run(PointerStep::Off, nullptr);
        scene.Run(PointerStep::End, nullptr);
        EXPECT_EQ(fquery::LocalStorageDictionary::instance()->size(), 0u);
        EventManager::getInstance().removeHandler(scene.root, FlashEventNames::TouchEnd,
                                                  collecting);
        EXPECT_FALSE(scene.RootListens());
    }
}

// Pressed again after its object moved to another display list, a control lets go
// of the first root: no handler stays there for a control that forgot it.
TEST_F(FQueryUITest, PressedFromASecondRootTheFirstRootLetsGo) {
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "button" : "pressable");
        FQueryStageScene scene;
        LiveSprite* control = StagedControl(scene, button);
        scene.Run(PointerStep::DirectBegin, D(control));
        ASSERT_TRUE(scene.RootListens());
        LiveSprite* elsewhere = NewSprite("elsewhere");
        GCRefOf(elsewhere)->addRef();
        scene.stage->removeChild(D(control));
        elsewhere->addChild(D(control));
        scene.Run(PointerStep::DirectBegin, D(control));
        EXPECT_FALSE(scene.RootListens());
        EXPECT_TRUE(
            EventManager::getInstance().hasHandlers(D(elsewhere), FlashEventNames::TouchEnd));
        GCRefOf(elsewhere)->release();
    }
}

TEST_F(FQueryUITest, ABareFlashEventNamedTouchBeginIsRefusedByTheButton) {
    FQueryStageScene scene;
    LiveSprite* button = NewFQueryButtonSprite("button", 0, true);
    scene.stage->addChild(D(button));
    FQuerySelector selection(D(button));
    fquery::ui::CreateButtons(selection);
    Button* behaviour = BehaviourOf<Button>(D(button), "button");
    FlashEvent bare(FlashEventNames::TouchBegin, true);
    EXPECT_THROW(EventManager::getInstance().dispatch(D(button), bare), std::bad_cast);
    EXPECT_FALSE(behaviour->isPressed());
    EXPECT_FALSE(scene.RootListens());
    // The event manager goes on as before: a real press and release click.
    Strings clicks;
    RecordSentEvents(D(button), clicks, {"click"});
    scene.Run(PointerStep::Over, D(button));
    scene.Run(PointerStep::Begin, D(button));
    scene.Run(PointerStep::End, D(button));
    EXPECT_EQ(clicks, Strings{"click button"});
}

TEST_F(FQueryUITest, AButtonWhoseHandlersAreAllRemovedStaysDead) {
    FQueryStageScene scene;
    LiveSprite* button = NewFQueryButtonSprite("button", 0, true);
    scene.stage->addChild(D(button));
    FQuerySelector selection(D(button));
    fquery::ui::CreateButtons(selection);
    Button* first = BehaviourOf<Button>(D(button), "button");
    EventManager::getInstance().removeAllHandlers(D(button));
    testsupport::LogRecorder::Instance().Clear();
    fquery::ui::CreateButtons(selection);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              Strings{":button() called twice for the same IFlashDisplayObject"});
    EXPECT_EQ(BehaviourOf<Button>(D(button), "button"), first);
    Strings clicks;
    RecordSentEvents(D(button), clicks, {"click"});
    scene.Run(PointerStep::Over, D(button));
    scene.Run(PointerStep::Begin, D(button));
    scene.Run(PointerStep::End, D(button));
    EXPECT_EQ(clicks, Strings{});
    EXPECT_FALSE(first->isPressed());
}

// ---- Anchor ---------------------------------------------------------------------

TEST_F(FQueryUITest, AnchorFollowsTheStageEdgesInNoScaleOnly) {
    struct Case {
        const char* name;
        int32_t edges;
        int32_t mode;
        float width;  // the stage's new design size
        float height;
        float originX;  // the stage's new origin
        float x, y, sx, sy;
    };
    const int32_t noScale = FlashStage::kNoScale;
    // The object: 20 × 10 at (100, 50) on a 480 × 320 stage; moved to (7, 7) and
    // scaled by 2 after the anchor recorded it.
    const Case cases[] = {
        {"edges 0", 0, noScale, 580, 320, 0, 100, 50, 1, 1},
        {"right", Anchor::kRight, noScale, 580, 320, 0, 200, 50, 1, 1},
        {"left and right", Anchor::kLeft | Anchor::kRight, noScale, 580, 320, 0, 100, 50, 6, 1},
        {"left only", Anchor::kLeft, noScale, 580, 320, 0, 100, 50, 1, 1},
        {"bottom", Anchor::kBottom, noScale, 480, 370, 0, 100, 100, 1, 1},
        {"top and bottom", Anchor::kTop | Anchor::kBottom, noScale, 480, 370, 0, 100, 50, 1, 6},
        {"all four", 15, noScale, 580, 370, 0, 100, 50, 6, 6},
        {"unknown bits ignored", Anchor::kRight | 16 | 256, noScale, 580, 320, 0, 200, 50, 1, 1},
        {"origin moved, left", Anchor::kLeft, noScale, 480, 320, 30, 130, 50, 1, 1},
        {"origin moved, right", Anchor::kRight, noScale, 480, 320, 30, 130, 50, 1, 1},
        {"exactFit", Anchor::kRight, FlashStage::kExactFit, 580, 320, 0, 7, 7, 2, 2},
        {"noBorder", Anchor::kRight, FlashStage::kNoBorder, 580, 320, 0, 7, 7, 2, 2},
        {"showAll", Anchor::kRight, FlashStage::kShowAll, 580, 320, 0, 7, 7, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FQueryStageScene scene;
        scene.stage->setScaleMode(c.mode);
        IFlashDisplayObject* box = NewLeaf("box", 20, 10);
        box->setPosition(100, 50);
        scene.stage->addChild(box);
        FQuerySelector selection(box);
        fquery::ui::CreateAnchors(selection, c.edges);
        EXPECT_EQ(BehaviourOf<Anchor>(box, "anchor")->getEdges(), c.edges);
        box->setPosition(7, 7);
        box->setScale(2, 2);
        scene.stage->setPosition(c.originX, 0);
        scene.stage->setDesignSize(c.width, c.height);
        float x = 0, y = 0, sx = 0, sy = 0;
        box->getPosition(x, y);
        box->getScale(sx, sy);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
}

TEST_F(FQueryUITest, AnchorOfZeroWidthOnlyMoves) {
    FQueryStageScene scene;
    scene.stage->setScaleMode(FlashStage::kNoScale);
    IFlashDisplayObject* line = NewLeaf("line", 0, 10);
    line->setPosition(100, 50);
    scene.stage->addChild(line);
    IFlashDisplayObject* mark = NewLeaf("mark", 0, 0);
    mark->setPosition(40, 40);
    scene.stage->addChild(mark);
    FQuerySelector stretched(line);
    fquery::ui::CreateAnchors(stretched, Anchor::kLeft | Anchor::kRight | Anchor::kBottom);
    FQuerySelector moved(mark);
    fquery::ui::CreateAnchors(moved, Anchor::kRight | Anchor::kBottom);
    scene.stage->setDesignSize(580, 370);
    float x = 0, y = 0, sx = 0, sy = 0;
    line->getPosition(x, y);
    line->getScale(sx, sy);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(sy, 1);
    mark->getPosition(x, y);
    mark->getScale(sx, sy);
    EXPECT_FLOAT_EQ(x, 140);
    EXPECT_FLOAT_EQ(y, 90);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(sy, 1);
}

TEST_F(FQueryUITest, AnchorOffTheStageHaltsAndChangesNothing) {
    FQueryStageScene scene;
    scene.stage->setScaleMode(FlashStage::kNoScale);
    LiveSprite* loose = NewSprite("loose");
    IFlashDisplayObject* box = NewLeaf("box", 20, 10);
    box->setPosition(100, 50);
    loose->addChild(box);
    {
        testsupport::ReportRecorder reports;
        FQuerySelector selection(box);
        fquery::ui::CreateAnchors(selection, Anchor::kRight);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.HasTitle("Halt occured"));
        EXPECT_TRUE(reports.HasMessage("display object must be put into the stage"));
    }
    // Stored, but bound to nothing.
    EXPECT_NE(BehaviourOf<Anchor>(box, "anchor"), nullptr);
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(box, FlashEventNames::Resize));
    scene.stage->addChild(D(loose));
    scene.stage->setDesignSize(580, 320);
    float x = 0, y = 0;
    box->getPosition(x, y);
    EXPECT_FLOAT_EQ(x, 100);

    // An anchored object that left the stage halts at the next resize it hears.
    IFlashDisplayObject* other = NewLeaf("other", 20, 10);
    other->setPosition(100, 50);
    scene.stage->addChild(other);
    FQuerySelector selection(other);
    fquery::ui::CreateAnchors(selection, Anchor::kRight);
    scene.stage->removeChild(other);
    other->setPosition(3, 4);
    testsupport::ReportRecorder reports;
    ResizeEvent resize(480, 320, 680, 320);
    EventManager::getInstance().dispatchToTarget(other, resize);
    EXPECT_TRUE(reports.HasMessage("display object must be put into the stage"));
    other->getPosition(x, y);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 4);
}

}  // namespace
