// The fquery scroller driven through a stage's touch routing and through value and
// query events: drags along the segment with the break rule (soft and hard), cancel
// and end, touches on the track, step rounding and clamping, the initial value,
// markers at one place, tracks that lack parts or have an empty range, a scroller
// collected during a drag, and the factory's copies of the options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fquery/ui/Scroller.h"
#include "Support/LogRecorder.h"

using namespace flashtest;
using fquery::ui::Scroller;
using fquery::ui::ScrollerOptions;

namespace {

using Strings = std::vector<std::string>;

std::string ScrollerTestNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string ScrollerTestPosition(IFlashDisplayObject* object) {
    float x, y;
    object->getPosition(x, y);
    return ScrollerTestNumber(x) + " " + ScrollerTestNumber(y);
}

ScrollerOptions ScrollerTestRange(double minimum, double maximum, double step) {
    ScrollerOptions options;
    options.minimum = minimum;
    options.maximum = maximum;
    options.step = step;
    return options;
}

// A stage with tracks at (50, 40). A track holds a "rail" leaf that takes the
// touches beside the bar (300 x 320 from (-50, -40): the whole stage area to its
// left and below), and the parts asked for: "min" (1 x 1) at (0, 0), "max" (1 x 1)
// at (100, 0) and the "bar" (10 x 10) at (0, 0), on top. Points in the tests are
// in the track's coordinates.
class FQueryScrollerTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        stage = CreateStandAloneObject<LiveFlashStage>();
        root = static_cast<IFlashSprite*>(stage);
        root->setName("stage");
        stage->setDesignSize(480, 320);
        testsupport::LogRecorder::Instance().Take(Log::WARN);
    }
    void TearDown() override {
        stage->resetTouches();
        ReleaseIfAlive(root);
        FlashTest::TearDown();
    }

    IFlashSprite* NewTrack(const std::string& name, const Strings& parts = {"min", "max", "bar"}) {
        IFlashSprite* track = S(NewSprite(name));
        track->setPosition(50, 40);
        LiveLeaf* rail = NewLeaf("rail", 300, 320);
        rail->setPosition(-50, -40);
        track->addChild(rail);
        for (const std::string& part : parts) {
            LiveLeaf* leaf = part == "bar" ? NewLeaf(part, 10, 10) : NewLeaf(part, 1, 1);
            leaf->setPosition(part == "max" ? 100.0f : 0.0f, 0.0f);
            track->addChild(leaf);
        }
        root->addChild(track);
        return track;
    }

    // Equips the track and records every "changed" it hears, with the bar's
    // position at that moment: "<value> at <x> <y>".
    Scroller* Equip(IFlashDisplayObject* track, const ScrollerOptions& options = {}) {
        fquery::FQuerySelector selection(track);
        fquery::ui::CreateScrollers(selection, options);
        Listen(track);
        return ScrollerOf(track);
    }
    void Listen(IFlashDisplayObject* track) {
        Strings* out = &changes;
        IFlashDisplayObject* bar = fquery::resolvePath(track, "bar");
        EventManager::getInstance().addHandler(
            track, "changed",
            {[out, bar](FlashEvent& e) {
                 const double value = dynamic_cast<ValueEvent<double>&>(e).getValue();
                 out->push_back(ScrollerTestNumber(value) +
                                (bar != nullptr ? " at " + ScrollerTestPosition(bar) : ""));
             },
             77},
            false);
    }
    static Scroller* ScrollerOf(IFlashDisplayObject* track) {
        fquery::LocalStorage* storage = fquery::LocalStorageDictionary::obtain().find(track);
        return storage != nullptr ? dynamic_cast<Scroller*>(storage->find("scroller")) : nullptr;
    }

    void Begin(float x, float y) { stage->touchBegin(x + 50, y + 40); }
    void Move(float x, float y) { stage->touchMove(0, x + 50, y + 40); }
    void End(float x, float y) { stage->touchEnd(0, x + 50, y + 40); }
    void Cancel() { stage->touchCancel(0); }
    void Tap(float x, float y) {
        Begin(x, y);
        End(x, y);
    }

    static void SetNumber(IFlashDisplayObject* track, double value) {
        ValueEvent<double> event("setNumberValue", value);
        EventManager::getInstance().dispatch(track, event);
    }
    static double QueryNumber(IFlashDisplayObject* track) {
        QueryEvent<double> event("queryNumberValue");
        EventManager::getInstance().dispatch(track, event);
        return event.getAnswer(-12345.0);
    }
    static std::string Bar(IFlashDisplayObject* track) {
        return ScrollerTestPosition(fquery::resolvePath(track, "bar"));
    }
    bool RootHasDragHandlers() const {
        const EventManager& events = EventManager::getInstance();
        return events.hasHandlers(root, FlashEventNames::TouchMove) ||
               events.hasHandlers(root, FlashEventNames::TouchEnd) ||
               events.hasHandlers(root, FlashEventNames::TouchCancel);
    }
    Strings Take() {
        Strings taken;
        taken.swap(changes);
        return taken;
    }

    LiveFlashStage* stage = nullptr;
    IFlashSprite* root = nullptr;
    Strings changes;
};

TEST_F(FQueryScrollerTest, ADragFollowsThePointProjectedOnTheSegmentAndItsEndSendsNothing) {
    IFlashSprite* track = NewTrack("track");
    Equip(track);
    Begin(5, 5);  // on the bar: the drag offset is (-5, -5)
    EXPECT_EQ(Take(), Strings{});
    EXPECT_TRUE(RootHasDragHandlers());
    // The point (25, 10): "changed" comes before the bar moves.
    Move(30, 15);
    EXPECT_EQ(Take(), Strings{"0.25 at 0 0"});
    EXPECT_EQ(Bar(track), "25 0");
    // Beyond the max marker: held at the maximum, on the marker.
    Move(155, 15);
    EXPECT_EQ(Take(), Strings{"1 at 25 0"});
    EXPECT_EQ(Bar(track), "100 0");
    End(155, 15);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_FALSE(RootHasDragHandlers());
    EXPECT_EQ(QueryNumber(track), 1.0);
}

TEST_F(FQueryScrollerTest, ProjectionOnASlopedSegmentAndTheDistanceFromIt) {
    // min (0, 0), max (60, 80): length 100; the break distance 60.
    struct Case {
        float x, y;
        Strings changes;
    };
    const Case cases[] = {
        {30, 40, {"0.5"}},        // on the segment
        {-10, 70, {"0.5"}},       // 50 across
        {-26, 82, {"0.5", "0"}},  // 70 across: back to the start value
        {90, 120, {"1"}},         // 50 past the max end
        {52, 136, {"1"}},         // 40 past, 40 across: 56.6 away
        {50, 150, {"1", "0"}},    // 50 past, 50 across: 70.7 away
        {-56, -8, {"0"}},         // 40 before, 40 across: 56.6 away
        {-60, -80, {"0", "0"}},   // 100 before the min end
    };
    IFlashSprite* track = NewTrack("track");
    fquery::resolvePath(track, "max")->setPosition(60, 80);
    ScrollerOptions options;
    options.breakDistance = 60;
    Scroller* scroller = Equip(track, options);
    for (const Case& c : cases) {
        SCOPED_TRACE(ScrollerTestNumber(c.x) + ", " + ScrollerTestNumber(c.y));
        Strings recorded;
        scroller->moveTo(c.x, c.y);
        for (const std::string& line : Take()) {
            recorded.push_back(line.substr(0, line.find(" at ")));
        }
        EXPECT_EQ(recorded, c.changes);
    }
}

TEST_F(FQueryScrollerTest, SetNumberValueClampsRoundsToTheStepAndAlwaysSends) {
    struct Case {
        ScrollerOptions options;
        double input;
        double value;
        std::string bar;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {ScrollerTestRange(0, 1, 0.25), 0.3, 0.25, "25 0"},
        {ScrollerTestRange(0, 1, 0.25), 0.38, 0.5, "50 0"},
        {ScrollerTestRange(0, 1, 0.4), 0.9, 0.8, "80 0"},
        {ScrollerTestRange(0, 1, 0.4), 1, 1, "100 0"},  // 1.2 limited to the maximum
        {ScrollerTestRange(0, 1, 0), 5, 1, "100 0"},
        {ScrollerTestRange(0, 1, 0), -3, 0, "0 0"},
        {ScrollerTestRange(0, 1, 0), nan, 0, "0 0"},
        {ScrollerTestRange(10, 20, 3), 15, 16, "60 0"},
        {ScrollerTestRange(0, 1, 0), 0.7, 0.7, "70 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ScrollerTestNumber(c.input) + " step " + ScrollerTestNumber(c.options.step));
        IFlashSprite* track = NewTrack("track");
        ScrollerOptions options = c.options;
        options.initialValue = options.minimum;
        Equip(track, options);
        SetNumber(track, c.input);
        EXPECT_EQ(Take(), Strings{ScrollerTestNumber(c.value) + " at 0 0"});
        EXPECT_EQ(Bar(track), c.bar);
        EXPECT_DOUBLE_EQ(QueryNumber(track), c.value);
        // The same value again is announced again.
        SetNumber(track, c.value);
        EXPECT_EQ(Take(), Strings{ScrollerTestNumber(c.value) + " at " + c.bar});
        root->removeChild(track);
    }
}

TEST_F(FQueryScrollerTest, TheInitialValueIsPlacedAsItIsWithoutAnEvent) {
    struct Case {
        double initial;
        double step;
        std::string bar;
    };
    const Case cases[] = {
        {0.5, 0, "50 0"},
        {0.3, 0.25, "30 0"},   // not rounded
        {1.5, 0.25, "150 0"},  // not clamped
        {std::numeric_limits<double>::infinity(), 0, "0 0"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ScrollerTestNumber(c.initial));
        IFlashSprite* track = NewTrack("track");
        ScrollerOptions options;
        options.initialValue = c.initial;
        options.step = c.step;
        Equip(track, options);
        EXPECT_EQ(Bar(track), c.bar);
        EXPECT_EQ(Take(), Strings{});
        root->removeChild(track);
    }
    // The query answers the initial value.
    IFlashSprite* track = NewTrack("track");
    ScrollerOptions options;
    options.initialValue = 0.5;
    Equip(track, options);
    EXPECT_EQ(QueryNumber(track), 0.5);
}

TEST_F(FQueryScrollerTest, StrayingBeyondTheBreakDistanceSnapsBackAndComingNearFollowsAgain) {
    IFlashSprite* track = NewTrack("track");
    ScrollerOptions options;
    options.initialValue = 0.5;
    Equip(track, options);
    Begin(55, 5);
    Move(35, 265);  // the point (30, 260): 260 away
    EXPECT_EQ(Take(), (Strings{"0.3 at 50 0", "0.5 at 30 0"}));
    EXPECT_EQ(Bar(track), "50 0");
    Move(45, 115);  // (40, 110): 110 away
    EXPECT_EQ(Take(), Strings{"0.4 at 50 0"});
    EXPECT_EQ(Bar(track), "40 0");
    EXPECT_TRUE(RootHasDragHandlers());
}

TEST_F(FQueryScrollerTest, AHardBreakEndsTheDragAndKeepsTheValue) {
    IFlashSprite* track = NewTrack("track");
    ScrollerOptions options;
    options.initialValue = 0.5;
    options.hardBreak = true;
    Equip(track, options);
    Begin(55, 5);
    Move(35, 265);
    EXPECT_EQ(Take(), Strings{"0.3 at 50 0"});
    EXPECT_FALSE(RootHasDragHandlers());
    Move(45, 15);
    End(45, 15);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Bar(track), "30 0");
    EXPECT_FLOAT_EQ(static_cast<float>(QueryNumber(track)), 0.3f);
}

TEST_F(FQueryScrollerTest, ACancelRestoresTheStartValueAndAnEndKeepsTheValue) {
    IFlashSprite* track = NewTrack("track");
    ScrollerOptions options;
    options.initialValue = 0.5;
    Equip(track, options);
    Begin(55, 5);
    Move(30, 15);
    Cancel();
    EXPECT_EQ(Take(), (Strings{"0.25 at 50 0", "0.5 at 25 0"}));
    EXPECT_FALSE(RootHasDragHandlers());
    EXPECT_EQ(Bar(track), "50 0");
    Begin(55, 5);
    Move(30, 15);
    End(30, 15);
    EXPECT_EQ(Take(), Strings{"0.25 at 50 0"});
    EXPECT_EQ(QueryNumber(track), 0.25);
}

TEST_F(FQueryScrollerTest, ATouchOnTheTrackJumpsThereAndBreaksBackToTheLastDragStart) {
    IFlashSprite* track = NewTrack("track");
    Equip(track);
    // Beside the bar: the bar jumps, no drag starts.
    Begin(60, 5);
    EXPECT_EQ(Take(), Strings{"0.6 at 0 0"});
    EXPECT_FALSE(RootHasDragHandlers());
    Move(20, 5);
    End(20, 5);
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Bar(track), "60 0");
    // 250 away before any drag: the projected value, then 0.
    Tap(30, 250);
    EXPECT_EQ(Take(), (Strings{"0.3 at 60 0", "0 at 30 0"}));
    // A drag from 0.6 to 0.25; then 250 away goes back to 0.6.
    Tap(60, 5);
    Begin(65, 5);
    Move(30, 15);
    End(30, 15);
    Take();
    Tap(80, 250);
    EXPECT_EQ(Take(), (Strings{"0.8 at 25 0", "0.6 at 80 0"}));
    EXPECT_EQ(Bar(track), "60 0");
}

TEST_F(FQueryScrollerTest, MarkersAtOnePlaceGiveTheMaximumToTheRightAndTheMinimumElsewhere) {
    struct Case {
        float x, y;
        std::string value;
    };
    // (40, 15) lies on the markers' vertical: 0 / 0 counts as the minimum.
    const Case cases[] = {{60, 5, "1"}, {45, -5, "1"}, {20, 5, "0"}, {40, 15, "0"}, {35, 30, "0"}};
    IFlashSprite* track = NewTrack("track");
    fquery::resolvePath(track, "min")->setPosition(40, 0);
    fquery::resolvePath(track, "max")->setPosition(40, 0);
    Equip(track);
    EXPECT_EQ(Bar(track), "40 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(ScrollerTestNumber(c.x) + ", " + ScrollerTestNumber(c.y));
        Tap(c.x, c.y);
        EXPECT_EQ(Take(), Strings{c.value + " at 40 0"});
        EXPECT_EQ(Bar(track), "40 0");
    }
}

TEST_F(FQueryScrollerTest, TracksWithoutPartsOrRangeRunEveryHandlerAndKeepTheBarFinite) {
    struct Case {
        Strings parts;
        ScrollerOptions options;
        Strings warnings;
        double value;  // after setNumberValue 0.7
    };
    const Case cases[] = {
        {{"min", "max"}, {}, {"::scroller() on \"track\" lacks the parts: bar"}, 0.7},
        {{"bar"}, {}, {"::scroller() on \"track\" lacks the parts: min, max"}, 0.7},
        {{}, {}, {"::scroller() on \"track\" lacks the parts: min, max, bar"}, 0.7},
        {{"min", "max", "bar"}, ScrollerTestRange(3, 3, 0), {}, 3},
        {{"min", "max", "bar"}, ScrollerTestRange(3, 3, 0.5), {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warnings.empty() ? std::string("empty range") : c.warnings[0]);
        IFlashSprite* track = NewTrack("track", c.parts);
        Equip(track, c.options);
        EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN), c.warnings);
        IFlashDisplayObject* bar = fquery::resolvePath(track, "bar");
        const auto barIsFinite = [&] {
            if (bar != nullptr) {
                float x, y;
                bar->getPosition(x, y);
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << x << " " << y;
                // Without markers nothing moves it; with an empty range it sits on "min".
                EXPECT_EQ(ScrollerTestPosition(bar), "0 0");
            }
        };
        Tap(60, 5);
        Tap(60, 250);
        barIsFinite();
        Begin(5, 5);
        Move(30, 15);
        Move(30, 260);
        barIsFinite();
        Cancel();
        Begin(5, 5);
        Move(30, 15);
        End(30, 15);
        barIsFinite();
        EXPECT_FALSE(RootHasDragHandlers());
        Take();
        SetNumber(track, 0.7);
        EXPECT_EQ(Take(), Strings{ScrollerTestNumber(c.value) + (bar ? " at 0 0" : "")});
        EXPECT_EQ(QueryNumber(track), c.value);
        barIsFinite();
        root->removeChild(track);
    }
}

TEST_F(FQueryScrollerTest, AScrollerCollectedDuringADragLeavesNothingOnTheRoot) {
    // Its track dies in one collection and the scroller in the next; the root's
    // events may come before the second one or not at all.
    for (const bool eventBetween : {true, false}) {
        SCOPED_TRACE(eventBetween ? "a move between the collections" : "two collections");
        IFlashSprite* track = NewTrack("track");
        Equip(track);
        Begin(5, 5);
        Move(30, 15);
        Take();
        // Detached, and off its bar, so that the touch no longer counts the bar: the
        // drag goes on with the detached track.
        root->removeChild(track);
        Move(55, 15);
        EXPECT_EQ(Take(), Strings{"0.5 at 25 0"});
        EXPECT_TRUE(RootHasDragHandlers());
        FlashMarkSweep::collect();
        if (eventBetween) {
            Move(410, 300);
            EXPECT_FALSE(RootHasDragHandlers());
        }
        FlashMarkSweep::collect();
        EXPECT_FALSE(RootHasDragHandlers());
        Move(420, 300);
        End(420, 300);
        EXPECT_EQ(Take(), Strings{});
    }
}

TEST_F(FQueryScrollerTest, EveryScrollerOfOneCallGetsTheOptionsAndASecondCallOnlyWarns) {
    IFlashSprite* first = NewTrack("first");
    IFlashSprite* second = NewTrack("second");
    fquery::FQuerySelector both(first);
    both.add(second);
    fquery::ui::CreateScrollers(both, ScrollerTestRange(0, 10, 1));
    ASSERT_NE(ScrollerOf(first), nullptr);
    ASSERT_NE(ScrollerOf(first), ScrollerOf(second));
    SetNumber(first, 3.4);
    SetNumber(second, 12);
    EXPECT_EQ(QueryNumber(first), 3.0);
    EXPECT_EQ(QueryNumber(second), 10.0);

    IFlashSprite* third = NewTrack("third");
    fquery::FQuerySelector again(first);
    again.add(third);
    Scroller* kept = ScrollerOf(first);
    fquery::ui::CreateScrollers(again, ScrollerTestRange(0, 100, 0));
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              Strings{"::scroller() called twice for the same IFlashDisplayObject"});
    EXPECT_EQ(ScrollerOf(first), kept);
    SetNumber(first, 50);
    SetNumber(third, 50);
    EXPECT_EQ(QueryNumber(first), 10.0);
    EXPECT_EQ(QueryNumber(third), 50.0);
}

}  // namespace
