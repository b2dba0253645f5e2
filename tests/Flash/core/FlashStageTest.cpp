// The stage: layout by scale mode and limits, the refused transforms, "resize"
// from every setter, and "addedToStage"/"removedFromStage" around the indexed
// child operations.
#include <gtest/gtest.h>

#include <sstream>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/ResizeEvent.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh stand-alone stage, released in TearDown if still alive; log collects the
// lines written by RecordResizes.
class FlashStageTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        stage = CreateStandAloneObject<LiveFlashStage>();
    }
    void TearDown() override {
        ReleaseIfAlive(static_cast<IFlashDisplayObject*>(stage));
        FlashTest::TearDown();
    }
    // The stage seen through its IFlashSprite base as a display object: setMatrix, getScale and
    // event handlers all go through this pointer.
    IFlashDisplayObject* StageObject() { return static_cast<IFlashSprite*>(stage); }

    // "resize <old w> <old h> <new w> <new h>" for every resize an object hears.
    void RecordResizes(IFlashDisplayObject* object, const std::string& label) {
        // The callback captures a pointer to the fixture's log and the label by value, not this.
        Strings* out = &log;
        // The final false registers a non-capture handler, the counterpart of the true used for
        // the "stage capture" recorders below.
        EventManager::getInstance().addHandler(
            object, FlashEventNames::Resize,
            EventManager::Callback(
                [out, label](FlashEvent& e) {
                    // Resize events are dispatched as ResizeEvent, so the downcast reads the old
                    // and new sizes.
                    ResizeEvent& r = static_cast<ResizeEvent&>(e);
                    std::ostringstream line;
                    line << label << " " << r.getOldWidth() << "x" << r.getOldHeight() << " -> "
                         << r.getNewWidth() << "x" << r.getNewHeight();
                    out->push_back(line.str());
                },
                1),
            false);
    }

    LiveFlashStage* stage = nullptr;
    Strings log;
};

// Modes 0 to 3 follow the case names. With no binding limit each mode gives scale 1 at no offset;
// a limit forces the scale and centres the 480x320 design, e.g. minimum 1.5: tx = (480 - 720) / 2
// = -120, ty = (320 - 480) / 2 = -80, stage 480/1.5 = 320 by 320/1.5; maximum 0.5: tx = (480 -
// 240) / 2 = 120, stage 960x640.
TEST_F(FlashStageTest, ScaleModesAndLimitsPlaceTheDesign) {
    struct Case {
        const char* name;
        int32_t mode;
        float minimum, maximum;
        float sx, sy, tx, ty, width, height;
    };
    // Large enough to leave the scale unbounded above in these cases.
    const float big = 1000000.0f;
    const Case cases[] = {
        {"noScale", 0, 0, big, 1, 1, 0, 0, 480, 320},
        {"exactFit", 1, 0, big, 1, 1, 0, 0, 480, 320},
        {"noBorder", 2, 0, big, 1, 1, 0, 0, 480, 320},
        {"showAll", 3, 0, big, 1, 1, 0, 0, 480, 320},
        {"noScale retina", 0, 0, 2, 1, 1, 0, 0, 480, 320},
        {"exactFit retina", 1, 0, 2, 1, 1, 0, 0, 480, 320},
        {"noBorder retina", 2, 0, 2, 1, 1, 0, 0, 480, 320},
        {"showAll retina", 3, 0, 2, 1, 1, 0, 0, 480, 320},
        {"noScale original", 0, 0, 1, 1, 1, 0, 0, 480, 320},
        {"exactFit original", 1, 0, 1, 1, 1, 0, 0, 480, 320},
        {"noBorder original", 2, 0, 1, 1, 1, 0, 0, 480, 320},
        {"showAll original", 3, 0, 1, 1, 1, 0, 0, 480, 320},
        {"noScale minimum 1.5", 0, 1.5f, big, 1.5f, 1.5f, -120, -80, 320, 320 / 1.5f},
        {"noScale maximum 0.5", 0, 0, 0.5f, 0.5f, 0.5f, 120, 80, 960, 640},
        // A negative margin keeps the enlarged design centred.
        {"exactFit minimum 2", 1, 2, big, 2, 2, -240, -160, 240, 160},
        {"showAll minimum 2", 3, 2, big, 2, 2, -240, -160, 240, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three setters run in every case, so no case depends on the one before it.
        stage->setDesignSize(480, 320);
        stage->setScaleLimits(c.minimum, c.maximum);
        stage->setScaleMode(c.mode);
        float sx, sy;
        StageObject()->getScale(sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
        const FlashMatrix m = StageObject()->getMatrix();
        // m[2] and m[5] are the x and y translation, as in FlashMatrix(1, 0, tx, 0, 1, ty).
        EXPECT_FLOAT_EQ(m.m[2], c.tx);
        EXPECT_FLOAT_EQ(m.m[5], c.ty);
        float width, height;
        stage->getStageSize(width, height);
        EXPECT_FLOAT_EQ(width, c.width);
        EXPECT_FLOAT_EQ(height, c.height);
        EXPECT_EQ(stage->getScaleMode(), c.mode);
    }
}

TEST_F(FlashStageTest, AnUnknownScaleModeIsReportedAndLaysNothingOut) {
    stage->setDesignSize(480, 320);
    // Recording starts after setDesignSize, so only a resize caused by setScaleMode would show.
    RecordResizes(StageObject(), "stage");
    testsupport::ReportRecorder reports;
    // 4 is past the last mode (showAll, 3): it is reported, no resize is broadcast and the matrix
    // stays identity.
    stage->setScaleMode(4);
    EXPECT_TRUE(reports.HasMessage("invalid scale mode"));
    EXPECT_EQ(log, Strings{});
    EXPECT_EQ(StageObject()->getMatrix(), FlashMatrix());
}

TEST_F(FlashStageTest, OnlyATranslationMovesTheStageAndTheMatrixFollowsAtTheNextLayout) {
    stage->setDesignSize(480, 320);
    // A pure translation is taken as the stage origin; the matrix itself stays identity until
    // layout runs.
    StageObject()->setMatrix(FlashMatrix(1, 0, 30, 0, 1, 40));
    float x, y;
    stage->getOrigin(x, y);
    EXPECT_EQ(x, 30.0f);
    EXPECT_EQ(y, 40.0f);
    EXPECT_EQ(StageObject()->getMatrix(), FlashMatrix());
    stage->layout();
    EXPECT_EQ(StageObject()->getMatrix(), FlashMatrix(1, 0, 30, 0, 1, 40));

    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case refused[] = {
        {"stage can't have transformations except position",
         [&] { StageObject()->setMatrix(FlashMatrix(2, 0, 5, 0, 2, 5)); }},
        {"should not rotate stage - put a container inside",
         [&] { StageObject()->setRotation(1.0f); }},
        {"should not shear stage - put a container inside", [&] { StageObject()->setShear(1.0f); }},
        {"should not scale stage - put a container inside",
         [&] { StageObject()->setScale(2.0f, 2.0f); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        testsupport::ReportRecorder reports;
        c.call();
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, c.message);
        // Each refused call leaves both the laid-out matrix and the origin as they were.
        EXPECT_EQ(StageObject()->getMatrix(), FlashMatrix(1, 0, 30, 0, 1, 40));
        stage->getOrigin(x, y);
        EXPECT_EQ(x, 30.0f);
    }
}

// Traced: setDesignSize and setScaleMode each announce 480x320 to 480x320; the first
// setScaleLimits(2, ...) halves the visible size to 240x160; the repeat announces 240x160
// unchanged. The stage hears each before its child.
TEST_F(FlashStageTest, EverySetterBroadcastsResizeWithTheOldAndNewSizes) {
    IFlashDisplayObject* child = NewLeaf("child");
    // The child is on the stage before recording starts, so it receives the stage's resize
    // broadcasts.
    stage->addChild(child);
    RecordResizes(StageObject(), "stage");
    RecordResizes(child, "child");
    stage->setDesignSize(480, 320);
    stage->setScaleMode(FlashStage::kNoScale);
    stage->setScaleLimits(2, 1000000);
    stage->setScaleLimits(2, 1000000);
    EXPECT_EQ(log, (Strings{
                       // The design size is the stage size before the layout.
                       "stage 480x320 -> 480x320",
                       "child 480x320 -> 480x320",
                       // Unchanged: sent all the same.
                       "stage 480x320 -> 480x320",
                       "child 480x320 -> 480x320",
                       "stage 480x320 -> 240x160",
                       "child 480x320 -> 240x160",
                       "stage 240x160 -> 240x160",
                       "child 240x160 -> 240x160",
                   }));

    // A stage handler that marks the event handled keeps it from the children.
    log.clear();
    EventManager::getInstance().addHandler(
        StageObject(), FlashEventNames::Resize,
        EventManager::Callback([](FlashEvent& e) { e.setHandled(); }, 2), false);
    // Both stage handlers still run (the stage line is logged), but the handled flag stops the
    // broadcast before the child.
    stage->layout();
    EXPECT_EQ(log, (Strings{"stage 240x160 -> 240x160"}));
}

TEST_F(FlashStageTest, ChildrenJoiningAndLeavingByIndexHearOfTheStage) {
    IFlashDisplayObject* a = NewLeaf("a");
    IFlashDisplayObject* b = NewLeaf("b");
    EventManager& events = EventManager::getInstance();
    // For each event type: a capture and a non-capture handler on the stage, and one on each
    // child.
    for (const char* type : {FlashEventNames::AddedToStage, FlashEventNames::RemovedFromStage,
                             FlashEventNames::Added, FlashEventNames::Removed}) {
        const std::string t = type;
        events.addHandler(StageObject(), t, Recorder(log, "stage capture " + t, 1), true);
        events.addHandler(StageObject(), t, Recorder(log, "stage " + t, 2), false);
        events.addHandler(a, t, Recorder(log, "a " + t, 1), false);
        events.addHandler(b, t, Recorder(log, "b " + t, 1), false);
    }
    // addChild on its own produces none of these four events here; only the indexed operations
    // below do.
    stage->addChild(b);
    EXPECT_EQ(log, Strings{});
    stage->addChildAt(a, 0);
    // Order: the child's own "added", then addedToStage through the stage capture, the child and
    // the stage; the stage never hears "added".
    EXPECT_EQ(log, (Strings{"a added", "stage capture addedToStage", "a addedToStage",
                            "stage addedToStage"}));
    log.clear();
    // a was inserted at index 0, so index 1 is b; removal announces removedFromStage first and the
    // child's "removed" last.
    stage->removeChildAt(1);
    EXPECT_EQ(log, (Strings{"stage capture removedFromStage", "b removedFromStage",
                            "stage removedFromStage", "b removed"}));
    EXPECT_EQ(stage->getChildrenCount(), 1);

    // A refused child hears nothing.
    log.clear();
    testsupport::ReportRecorder reports;
    // Index 5 is past the one child, so b is refused with one report and no event.
    stage->addChildAt(b, 5);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(log, Strings{});
}

}  // namespace
