// The scrolling container and its kinetic scrollers, driven with a fixed step of
// 1/60 s: limits, alignment, glides, springs and magnets; drags started by real
// touches through a stage's routing, also with nested containers; drawing and
// hit testing of the visible children only; the child list's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/DisplayObjectLink.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/TouchEvent.h"
#include "Support/ReportRecorder.h"
#include "Utils/Easing.h"

using namespace flashtest;

namespace {

// The fixed frame step. Rates per second become amounts per step through it; for example, 300 per
// second is 5 per step.
constexpr float kStep = 1.0f / 60.0f;
using Strings = std::vector<std::string>;

// Records the scissors and, for each quad, whether text pixel snapping was on.
class ScrollRecordingDevice : public IDeviceRender {
public:
    // Scissor and quad events in the order they were drawn, kept as strings so a whole draw can be
    // compared at once.
    Strings calls;

    void setShaderConstant(FlashRender&, int, intptr_t) override {}
    void setEnumConstant(FlashRender&, int, intptr_t) override {}
    void setConstantType3(FlashRender&, int, intptr_t) override {}
    void setConstantType5(FlashRender&, int, const void*) override {}
    void setConstantType6(FlashRender&, int, const void*) override {}
    void setConstantType7(FlashRender&, int, const void*) override {}
    void setTextureConstant(FlashRender&, int, intptr_t) override {}
    void pushClipLine(float, float, float, float) override {}
    void popClipLine() override {}
    void pushScissor(const IRect& r, ClipEdges e) override {
        // Formats the rectangle as x y width height, followed by the four edge flags joined with
        // no separator, for example "0101".
        calls.push_back("scissor " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                        std::to_string(r.width) + " " + std::to_string(r.height) + " " +
                        std::to_string(e.left) + std::to_string(e.top) + std::to_string(e.right) +
                        std::to_string(e.bottom));
    }
    void popScissor() override { calls.push_back("popScissor"); }
    freetype::Text* getTextLayout(FlashTextParams&) override { return nullptr; }
    void drawText(FlashTextParams&) override {}
    void drawQuad(const FPoint (&)[4], const Color&, const FRect&) override {
        // Records whether text pixel snapping was on at the moment of the draw. This shows whether
        // the container turned snapping off for a fractional scroll.
        calls.push_back(IsTextPixelSnapEnabled() ? "quad snapped" : "quad unsnapped");
    }
    void flush() override {}
    void beginBatch() override {}
    void endBatch() override {}
};

class ScrollingContainerTest : public StagedFlashTest {
protected:
    void TearDown() override {
        // Drops the reference that NewContainer kept for each container, before the base fixture's
        // TearDown runs.
        for (IGCRef* held : held_) {
            held->release();
        }
        StagedFlashTest::TearDown();
    }

    // A container on the stage with the window 0, 0, w, h.
    LiveScrollingContainer* NewContainer(const std::string& name, bool horizontal, bool vertical,
                                         float w = 100.0f, float h = 100.0f,
                                         IFlashSprite* parent = nullptr) {
        LiveScrollingContainer* c = CreateScrollingContainer(horizontal, vertical, 0, 0, w, h);
        // held_ keeps this reference until TearDown, so the container outlives the test body.
        held_.push_back(c);
        c->setName(name);
        (parent != nullptr ? parent : static_cast<IFlashSprite*>(stage))->addChild(c);
        return c;
    }
    static void Run(IFlashDisplayObject* o, int steps) {
        for (int i = 0; i < steps; ++i) {
            o->update(kStep);
        }
    }
    // Hand-driven finger on one scroller: down at 0, then steps moving by delta
    // each, then up one further delta on.
    static void Flick(LiveScrollingContainer* c, KineticScroller* s, float delta, int steps) {
        // Example: with delta -20 and 5 steps, the finger goes down at 0, moves to -20, -40 and so
        // on to -100, updating once per move, and is lifted at -120. A negative delta raises the
        // scroll value.
        s->touchDown(0.0f);
        for (int i = 1; i <= steps; ++i) {
            s->touchMoveTo(delta * static_cast<float>(i));
            c->update(kStep);
        }
        s->touchUp(delta * static_cast<float>(steps + 1));
    }

private:
    std::vector<IGCRef*> held_;
};

TEST_F(ScrollingContainerTest, LimitsFollowTheContentAndAFlickSpringsBackFromOverscroll) {
    // The content is 300 tall in a 100-tall window, so the vertical limits are 0 and 300 - 100 =
    // 200.
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 300));
    KineticScroller* s = c->getVerticalScroller();
    EXPECT_EQ(s->getMinimum(), 0.0f);
    EXPECT_EQ(s->getMaximum(), 200.0f);

    c->setVerticalScroll(190);
    // Starting 10 below the maximum, the flick pushes past 200. Over 600 steps (10 s) the scroll
    // may overshoot by at most 50, then must come back to exactly 200 with no velocity left.
    Flick(c, s, -20.0f, 5);
    float highest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        c->update(kStep);
        highest = std::max(highest, c->getVerticalScroll());
    }
    EXPECT_GT(highest, 200.0f);
    EXPECT_LE(highest, 250.0f);
    EXPECT_EQ(c->getVerticalScroll(), 200.0f);
    EXPECT_EQ(s->getVelocity(), 0.0f);
}

TEST_F(ScrollingContainerTest, ShortContentIsPlacedByTheAlignment) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 50));
    c->setContentAlign(0.0f, 0.5f);
    c->contentChanged();
    KineticScroller* s = c->getVerticalScroller();
    // The content is 50 tall in a 100-tall window, and the vertical alignment is 0.5, so half of
    // the 50 spare units goes above the content. Both limits are -25, and the scroll settles
    // there.
    EXPECT_EQ(s->getMinimum(), -25.0f);
    EXPECT_EQ(s->getMaximum(), -25.0f);
    Run(c, 30);
    EXPECT_EQ(c->getVerticalScroll(), -25.0f);

    testsupport::ReportRecorder reports;
    c->setContentAlign(1.5f, 0.5f);
    // An alignment outside 0 to 1 is reported with the text of the failed range check.
    EXPECT_TRUE(reports.HasMessage("hAlign >= 0.f && hAlign <= 1.f"));
}

TEST_F(ScrollingContainerTest, AReleaseGlidesFromTheSampledVelocityAndSlowsToRest) {
    struct Case {
        float perSecond;
        float expectedStart;
    };
    // A steady 300 per second drag releases at 300. A 900 per second drag releases at 500, so
    // faster drags start their glide at that value.
    for (const Case& row : {Case{300.0f, 300.0f}, Case{900.0f, 500.0f}}) {
        SCOPED_TRACE(row.perSecond);
        KineticScroller s;
        s.setLimits(0.0f, 100000.0f);
        s.setPosition(50000.0f);
        s.touchDown(0.0f);
        // This is the finger's move per step: for 300 per second, -300 / 60 = -5.
        const float delta = -row.perSecond * kStep;
        for (int i = 1; i <= 10; ++i) {
            s.touchMoveTo(delta * static_cast<float>(i));
            s.update(kStep);
        }
        s.touchUp(delta * 11.0f);
        s.update(kStep);
        const float v0 = row.expectedStart;
        // The first step after the release already brakes by (15000 / (v0 + 1) + 750) * kStep. For
        // v0 = 300, that is (49.8 + 750) / 60, about 13.3, so the velocity is near 286.7.
        const float allowance = (15000.0f / (v0 + 1.0f) + 750.0f) * kStep;
        EXPECT_NEAR(s.getVelocity(), v0 - allowance, 0.5f);
        float previous = s.getVelocity();
        int steps = 0;
        // The 1000-step cap makes a scroller that never stops fail the test instead of hanging it.
        while (s.getVelocity() != 0.0f && steps < 1000) {
            s.update(kStep);
            // Every step but the one that comes to rest brakes by the full rate.
            if (s.getVelocity() != 0.0f) {
                EXPECT_GE(previous - s.getVelocity(), 750.0f * kStep - 1e-3f);
            }
            EXPECT_GE(s.getVelocity(), 0.0f);
            previous = s.getVelocity();
            ++steps;
        }
        EXPECT_EQ(s.getVelocity(), 0.0f);
    }
}

TEST_F(ScrollingContainerTest, MagnetPointsStopAFlickAndCatchASlowRelease) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 300));
    // Magnet points sit at the top, middle and bottom limit of the 0 to 200 range.
    for (float p : {0.0f, 100.0f, 200.0f}) {
        c->AddMagnitPointVertical(p);
    }
    KineticScroller* s = c->getVerticalScroller();
    c->setVerticalScroll(30);
    Flick(c, s, -10.0f, 4);
    c->update(kStep);
    // The finger moves 10 per step, which is 600 per second, but the glide starts at 500. From 30
    // it must stop exactly on the magnet at 100, never passing it.
    EXPECT_EQ(s->getVelocity(), 500.0f);
    for (int i = 0; i < 60 && s->getVelocity() != 0.0f; ++i) {
        EXPECT_LE(c->getVerticalScroll(), 100.0f);
        c->update(kStep);
    }
    EXPECT_EQ(c->getVerticalScroll(), 100.0f);
    Run(c, 30);
    EXPECT_EQ(c->getVerticalScroll(), 100.0f);

    c->setVerticalScroll(60);
    // The finger moves by only one unit before it is lifted, which is too slow to glide. From 60
    // the scroll is still pulled onto the magnet at 100 within 2 s.
    s->touchDown(0.0f);
    s->touchMoveTo(1.0f);
    c->update(kStep);
    s->touchUp(2.0f);
    Run(c, 120);
    EXPECT_EQ(c->getVerticalScroll(), 100.0f);
}

TEST_F(ScrollingContainerTest, SetPositionFollowsTheSineCurveThenGlides) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 1000));
    c->setVerticalScroll(200);
    c->SetPositionVertical(50, 2);
    for (int k = 1; k <= 30; ++k) {
        c->update(kStep);
        SCOPED_TRACE(k);
        // At step k the position is 200 minus 50 times InSine of (k - 1) / 30. Step 1 is therefore
        // still at 200, and step 30 is at InSine(29 / 30) of the way.
        EXPECT_NEAR(c->getVerticalScroll(),
                    200.0f - 50.0f * Easing::InSine(static_cast<float>(k - 1) / 30.0f), 0.05f);
    }
    // Once the eased move ends, the scroller keeps a negative velocity and glides on. That is why
    // it finally comes to rest below the target of 150.
    Run(c, 2);
    KineticScroller* s = c->getVerticalScroller();
    EXPECT_FALSE(s->isAnimating());
    EXPECT_LT(s->getVelocity(), 0.0f);
    Run(c, 300);
    EXPECT_EQ(s->getVelocity(), 0.0f);
    EXPECT_LT(c->getVerticalScroll(), 150.0f);
}

TEST_F(ScrollingContainerTest, AZeroStepKeepsEveryValueFiniteAndTheDragGoesOn) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 1000));
    KineticScroller* s = c->getVerticalScroller();
    s->touchDown(0.0f);
    s->touchMoveTo(-40.0f);
    c->update(kStep);
    s->touchMoveTo(-50.0f);
    const float before = c->getVerticalScroll();
    // A zero step must not turn the velocity or the position into inf or NaN through a division by
    // the step. It also leaves the scroll where it was.
    c->update(0.0f);
    EXPECT_TRUE(std::isfinite(s->getVelocity()));
    EXPECT_TRUE(std::isfinite(s->getPosition()));
    EXPECT_EQ(c->getVerticalScroll(), before);
    c->update(kStep);
    // The finger's pending move from -40 to -50 is applied on the next real step, so the scroll
    // grows by 10.
    EXPECT_NEAR(c->getVerticalScroll(), before + 10.0f, 1e-3f);
}

TEST_F(ScrollingContainerTest, OnlyAMoveBeyondTheThresholdStartsADragAndCancelsTheChild) {
    struct Case {
        float move;
        bool drags;
    };
    // A 10-unit move stays below the drag threshold and a 13-unit move passes it. Only the drag
    // sends TouchCancel to the child that was touched.
    for (const Case& row : {Case{10.0f, false}, Case{13.0f, true}}) {
        SCOPED_TRACE(row.move);
        LiveScrollingContainer* c = NewContainer("c", false, true);
        LiveLeaf* item = NewLeaf("item", 100, 300);
        c->addChild(item);
        Strings heard;
        EventManager::getInstance().addHandler(item, FlashEventNames::TouchCancel,
                                               Recorder(heard, "cancel", 7), false);
        stage->touchBegin(50, 50);
        EXPECT_TRUE(c->getVerticalScroller()->isHeld());
        // The second argument to touchMove is the point's x and the third its y; the finger moves
        // upwards by `move`.
        stage->touchMove(0, 50, 50 - row.move);
        EXPECT_EQ(c->isDragging(), row.drags);
        EXPECT_EQ(heard, row.drags ? Strings{"cancel"} : Strings{});
        if (row.drags) {
            // The finger goes on upwards over a few frames: the content follows.
            for (int i = 1; i <= 4; ++i) {
                stage->touchMove(0, 50, 50 - row.move - 10.0f * static_cast<float>(i));
                c->update(kStep);
            }
            EXPECT_GT(c->getVerticalScroll(), 0.0f);
        }
        // Lifting the finger clears the drag, the followed touch root and the scroller's hold,
        // whether or not a drag had started.
        stage->touchEnd(0, 50, 10);
        EXPECT_FALSE(c->isDragging());
        EXPECT_EQ(c->getTouchRoot(), nullptr);
        EXPECT_FALSE(c->getVerticalScroller()->isHeld());
        Run(c, 120);
        EXPECT_EQ(c->getVerticalScroll() > 0.0f, row.drags);
        // Each row's container is taken off the stage so that the next row's touch reaches only
        // its own container.
        stage->removeChild(c);
    }
}

// A touch begun in another tree replaces the one followed on the stage (both sent
// by hand, as scripts may): the stage keeps no handler of the container, which
// the collector may then free, and the stage's later touches reach nothing of it.
TEST_F(ScrollingContainerTest, ATouchBegunInAnotherTreeReplacesTheOneFollowed) {
    // This container is created directly, so held_ keeps no reference to it.
    LiveScrollingContainer* c = CreateScrollingContainer(false, true, 0, 0, 100, 100);
    stage->addChild(c);
    GCRefOf(c)->release();  // the collector's reference is left
    TouchEvent onStage(FlashEventNames::TouchBegin, 1, 50, 50);
    // A touch begin dispatched straight to the container makes the stage the touch root that it
    // follows.
    EventManager::getInstance().dispatch(c, onStage);
    ASSERT_EQ(c->getTouchRoot(), stageObject);

    LiveSprite* other = NewSprite("other");
    stage->removeChild(c);
    S(other)->addChild(c);
    TouchEvent begin(FlashEventNames::TouchBegin, 1, 50, 50);
    // A second begin while the first is still followed moves the root to `other`. The move, end
    // and cancel handlers are then on `other` and not on the stage.
    EventManager::getInstance().dispatch(c, begin);
    EXPECT_EQ(c->getTouchRoot(), D(other));
    for (const char* type :
         {FlashEventNames::TouchMove, FlashEventNames::TouchEnd, FlashEventNames::TouchCancel}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(EventManager::getInstance().hasHandlers(stageObject, type));
        EXPECT_TRUE(EventManager::getInstance().hasHandlers(D(other), type));
    }

    DisplayObjectLink container;
    // The link watches the container without keeping it alive; isGone reports that the collector
    // freed it.
    container.reset(c);
    S(other)->removeChild(c);
    FlashMarkSweep::collect();
    FlashMarkSweep::collect();
    ASSERT_TRUE(container.isGone());
    // These stage touches must reach nothing of the freed container; the test passes as long as
    // they run through without touching it.
    stage->touchBegin(50, 50);
    stage->touchMove(0, 50, 10);
    stage->touchEnd(0, 50, 10);
}

// stage > outer (horizontal, 200 wide) > {wide leaf 400 x 100, inner (vertical)
// holding a tall leaf}.
TEST_F(ScrollingContainerTest, NestedContainersShareTheRootHandlersAsTheIdentitiesGive) {
    LiveScrollingContainer* outer = NewContainer("outer", true, false, 200, 100);
    outer->addChild(NewLeaf("wide", 400, 100));
    LiveScrollingContainer* inner = NewContainer("inner", false, true, 100, 100, outer);
    inner->addChild(NewLeaf("tall", 100, 300));
    auto rootHandlers = [&] {
        // True while the stage holds any handler for the touch that follows a begin.
        EventManager& events = EventManager::getInstance();
        return events.hasHandlers(stageObject, FlashEventNames::TouchMove) ||
               events.hasHandlers(stageObject, FlashEventNames::TouchEnd) ||
               events.hasHandlers(stageObject, FlashEventNames::TouchCancel);
    };

    // At (50, 50) the touch falls inside the inner container, so both scrollers are held. After
    // the end, only the inner one lets go, and the stage keeps no root handlers.
    stage->touchBegin(50, 50);
    EXPECT_TRUE(inner->getVerticalScroller()->isHeld());
    EXPECT_TRUE(outer->getHorizontalScroller()->isHeld());
    stage->touchEnd(0, 50, 50);
    EXPECT_FALSE(inner->getVerticalScroller()->isHeld());
    EXPECT_TRUE(outer->getHorizontalScroller()->isHeld());
    EXPECT_FALSE(rootHandlers());

    // At x = 150 the touch is past the inner container, which is 100 wide, so only the outer
    // container follows it. It adds root handlers and removes them at the end.
    stage->touchBegin(150, 50);
    EXPECT_TRUE(rootHandlers());
    stage->touchEnd(0, 150, 50);
    EXPECT_FALSE(outer->getHorizontalScroller()->isHeld());
    EXPECT_FALSE(rootHandlers());
}

TEST_F(ScrollingContainerTest, DrawingAndHitTestingUseTheVisibleChildrenOnly) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    const char* names[] = {"a", "b", "c"};
    // In the 100-tall window at scroll 0, "a" at y 0 and "c" at y 95 show, and "b" at y 150 is
    // outside the window.
    const float ys[] = {0.0f, 150.0f, 95.0f};
    for (int i = 0; i < 3; ++i) {
        LiveLeaf* leaf = NewLeaf(names[i]);
        leaf->setPosition(0, ys[i]);
        leaf->setPaints(true);
        c->addChild(leaf);
    }
    ScrollRecordingDevice device;
    FlashRender render;
    render.setDevice(&device);
    auto drawn = [&] {
        TheJournal().Clear();
        device.calls.clear();
        c->draw(render);
        Strings names;
        for (const DrawRecord& d : TheJournal().draws) {
            names.push_back(d.name);
        }
        return names;
    };
    auto hits = [&](float x, float y) {
        TheJournal().Clear();
        EXPECT_TRUE(c->hitTest(x, y, nullptr));
        Strings names;
        for (const std::string& line : TheJournal().calls) {
            // Takes the one character at offset 4 of each journal line, where the leaf's
            // one-letter name appears.
            names.push_back(line.substr(4, 1));
        }
        return names;
    };

    EXPECT_EQ(drawn(), (Strings{"a", "c"}));
    EXPECT_EQ(device.calls, (Strings{"scissor 0 100 100 -100 0101", "quad snapped", "quad snapped",
                                     "popScissor"}));
    // Hit testing visits the visible children in reverse child order, so "c" is tried before "a".
    EXPECT_EQ(hits(5, 50), (Strings{"c", "a"}));

    // At the fractional scroll of 100.5, "b" comes into view, quads are drawn unsnapped, and
    // snapping is back on after the draw.
    c->setVerticalScroll(100.5f);
    EXPECT_EQ(drawn(), (Strings{"b", "c"}));
    EXPECT_EQ(device.calls, (Strings{"scissor 0 200 100 -100 0101", "quad unsnapped",
                                     "quad unsnapped", "popScissor"}));
    EXPECT_TRUE(IsTextPixelSnapEnabled());
    EXPECT_EQ(hits(5, 150), (Strings{"c", "b"}));
    // Outside the window nothing is hit; inside, an empty spot hits the container.
    EXPECT_FALSE(c->hitTest(5, 50, nullptr));
    UIEventManagerHitTest probe;
    EXPECT_TRUE(c->hitTest(50, 180, &probe));
    EXPECT_EQ(probe.getTarget(), static_cast<IFlashDisplayObject*>(c));
}

TEST_F(ScrollingContainerTest, BoundsAreTheWindowAndScrollSendsEvents) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    c->addChild(NewLeaf("content", 100, 300));
    c->setPosition(10, 20);
    Strings heard;
    EventManager::getInstance().addHandler(c, FlashEventNames::Scroll, Recorder(heard, "scroll", 9),
                                           false);
    c->setVerticalScroll(40);
    // Setting the scroll to the value it already has sends no second Scroll event.
    c->setVerticalScroll(40);
    EXPECT_EQ(heard, Strings{"scroll"});
    float x, y;
    c->getPosition(x, y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);

    struct Case {
        const char* what;
        IFlashDisplayObject* target;
        float x1, y1, x2, y2;
    };
    for (const Case& row :
         {Case{"own", nullptr, 0, 40, 100, 140}, Case{"stage", stageObject, 10, 20, 110, 120}}) {
        SCOPED_TRACE(row.what);
        float b[4];
        EXPECT_TRUE(c->getBounds(b[0], b[1], b[2], b[3], row.target));
        EXPECT_EQ((std::vector<float>(b, b + 4)),
                  (std::vector<float>{row.x1, row.y1, row.x2, row.y2}));
    }
}

TEST_F(ScrollingContainerTest, TheChildListRefusesWhatItCannotTake) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    LiveLeaf* a = NewLeaf("a");
    LiveLeaf* stray = NewLeaf("stray");
    LiveSprite* other = NewSprite("other");
    LiveLeaf* owned = NewLeaf("owned");
    S(other)->addChild(owned);
    c->addChild(a);

    struct Case {
        const char* what;
        IFlashDisplayObject* object;
        int index;
        const char* message;
    };
    testsupport::ReportRecorder reports;
    for (const Case& row :
         {Case{"itself", c, 1,
               "cannot add a display object to itself or to one of its descendants"},
          Case{"the parentless stage", stageObject, 1,
               "cannot add a display object to itself or to one of its descendants"},
          Case{"another parent's child", owned, 1, "display object has another parent"},
          Case{"a negative index", stray, -1, "child index out of range: -1"}}) {
        SCOPED_TRACE(row.what);
        // Each refused add still returns the object passed in, and reports why, and leaves the
        // container with its one child.
        EXPECT_EQ(c->addChildAt(row.object, row.index), row.object);
        EXPECT_TRUE(reports.HasMessage(row.message));
        EXPECT_EQ(c->getChildrenCount(), 1);
    }
    // The refused add left the owned leaf under its old parent.
    EXPECT_EQ(owned->getParent(), S(other));
    // Removing an object that is not a child still returns it, while an index out of range gives
    // null.
    EXPECT_EQ(c->removeChild(stray), stray);
    EXPECT_EQ(c->removeChildAt(3), nullptr);
    EXPECT_EQ(c->getChildAt(-1), nullptr);
    EXPECT_EQ(c->addChildAt(stray, 0), stray);
    EXPECT_EQ(c->getChildAt(0), stray);
    EXPECT_EQ(c->getChildByName("a"), a);
    EXPECT_EQ(c->removeChild(a), a);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(ScrollingContainerTest, ABroadcastStopsAtTheContainer) {
    LiveScrollingContainer* c = NewContainer("c", false, true);
    LiveLeaf* item = NewLeaf("item");
    c->addChild(item);
    Strings heard;
    EventManager::getInstance().addHandler(c, "ping", Recorder(heard, "container", 1), false);
    EventManager::getInstance().addHandler(item, "ping", Recorder(heard, "item", 1), false);
    FlashEvent ping("ping", false);
    // The broadcast from the stage reaches the container's handler but never the item inside it.
    EventManager::getInstance().broadcast(stageObject, ping, true);
    EXPECT_EQ(heard, Strings{"container"});
}

TEST(NativeHandlerTest, IdentitiesNameTheClassAndOperationAndCastsAreChecked) {
    const uint32_t seed = NativeHandlerClassSeed("Some class");
    EXPECT_EQ(NativeHandlerIdentity(seed, 3), NativeHandlerIdentity(seed, 3));
    EXPECT_NE(NativeHandlerIdentity(seed, 3), NativeHandlerIdentity(seed, 4));
    EXPECT_NE(NativeHandlerIdentity(seed, 3), NativeHandlerIdentity(seed + 1, 3));
    // One mixing step by hand: a zero seed and operation 1 give 2049 rotated three
    // times by 17 bits.
    uint32_t h = 2049u;
    for (int i = 0; i < 3; ++i) {
        // This rotates left by 17 bits within 32.
        h = (h << 17) | (h >> 15);
    }
    EXPECT_EQ(NativeHandlerIdentity(0, 1), h);

    struct Target {
        int touches = 0;
        void onTouch(TouchEvent&) { ++touches; }
    } target;
    // The call checks the event's type at run time: a TouchEvent reaches onTouch, and a plain
    // FlashEvent throws std::bad_cast.
    CallHandlerWithRTCheck<TouchEvent> call(&target, &Target::onTouch);
    TouchEvent touch("touchBegin", 0, 1, 2);
    call(touch);
    EXPECT_EQ(target.touches, 1);
    FlashEvent plain("touchBegin", false);
    EXPECT_THROW(call(plain), std::bad_cast);
}

// Offsets and windows that are no number are ignored and huge ones held at
// ±kLargestCoordinate, so the scissor the container draws with is made of ints in
// range; the renderer holds the transformed corners too, also under a matrix that
// scales past any screen or is no number.
TEST_F(ScrollingContainerTest, OffsetsAndWindowsFromScriptsKeepTheScissorInRange) {
    LiveScrollingContainer* c = NewContainer("c", true, true);
    const float nan = std::nanf("");
    const float infinity = std::numeric_limits<float>::infinity();
    const float limit = ScrollingContainer::kLargestCoordinate;
    ScrollRecordingDevice device;
    FlashRender render;
    render.setDevice(&device);
    auto scissor = [&](const FlashMatrix& matrix) {
        device.calls.clear();
        render.setMatrix(matrix);
        c->draw(render);
        EXPECT_EQ(device.calls.size(), 2u);
        // The empty check keeps calls[0] from being read when the size expectation above has
        // already failed.
        return device.calls.empty() ? std::string() : device.calls[0];
    };

    // NaN and infinite offsets are ignored, so both scrolls stay at 0. A clip rectangle with a NaN
    // in it leaves the whole window at 0, 0, 100, 100.
    c->setHorizontalScroll(nan);
    c->setVerticalScroll(-infinity);
    c->setClipRect(0, nan, 50, 50);
    float x1, y1, x2, y2;
    c->getClipRect(x1, y1, x2, y2);
    EXPECT_EQ(
        (std::vector<float>{c->getHorizontalScroll(), c->getVerticalScroll(), x1, y1, x2, y2}),
        (std::vector<float>{0, 0, 0, 0, 100, 100}));
    EXPECT_EQ(scissor(FlashMatrix()), "scissor 0 100 100 -100 1111");

    c->setHorizontalScroll(1e30f);
    c->setVerticalScroll(-infinity);
    // -infinity is ignored, but -1e30 is finite and is held at -kLargestCoordinate.
    c->setVerticalScroll(-1e30f);
    c->setClipRect(-1e30f, 0, 1e30f, 100);
    c->getClipRect(x1, y1, x2, y2);
    EXPECT_EQ(
        (std::vector<float>{c->getHorizontalScroll(), c->getVerticalScroll(), x1, y1, x2, y2}),
        (std::vector<float>{limit, -limit, -limit, 0, limit, 100}));
    // The window is 2^25 wide; its right edge is held at 2^24.
    EXPECT_EQ(scissor(FlashMatrix()), "scissor 0 -16777116 16777216 -100 1111");
    // A scale of 1e30 pushes the transformed corners far off screen, and the renderer holds them
    // at 2^24.
    EXPECT_EQ(scissor(FlashMatrix(1e30f, 0, 0, 0, 1e30f, 0)),
              "scissor 0 -16777216 16777216 0 1111");
    // Under a NaN matrix, the scissor falls back to all zeros and is still drawn with the four
    // edge flags.
    EXPECT_EQ(scissor(FlashMatrix(nan, 0, 0, 0, nan, 0)), "scissor 0 0 0 0 1111");
}

}  // namespace
