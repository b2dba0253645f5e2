// The combinators that act on display objects and layers: the stage guard, the
// discard and the layer guard, on real sprites and layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GUIManager.h"
#include "FXTestCombinators.h"
#include "Flash/FlashTestObjects.h"
#include "IO/VirtualFileSystem.h"
#include "Layer/Layer.h"
#include "Support/LogRecorder.h"
#include "Support/TempDir.h"

namespace fxtest {
namespace {

using namespace flashtest;
using fx::FXPtr;
using StageGuard = fx::FlashFXGuard<fx::DisplayObjectAliveCondition>;

// A container that does not answer as a sprite.
class OpaqueContainer : public FlashDisplayObjectContainer<IFlashSprite> {
public:
    // Only the display-object id is listed; the test further down asserts that asSprite gives null
    // for such a container.
    static constexpr int32_t kInterfaceIds[] = {IFlashDisplayObject::kInterfaceId, 0};
};
using LiveOpaque = CFlashUnknown<OpaqueContainer>;

// Clears the shared journal after the base setup, so each test's expected journal begins empty.
class FXDisplayTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        Journal().clear();
    }
};

// Read directly from the object. In these tests, 1 means the collector's reference alone, and 2
// means a combinator holds one more.
int Count(IFlashDisplayObject* object) {
    return object->getRefCount();
}

// The guard runs only when its object's root is a sprite named exactly "stage": the match is
// case-sensitive, a trailing space fails, and a detached chain fails.
TEST_F(FXDisplayTest, GuardRunsWhileItsObjectIsOnAStageNamedStage) {
    struct RootCase {
        const char* rootName;
        bool attached;
        bool runs;
    };
    const RootCase cases[] = {
        {"stage", true, true},
        {"Stage", true, false},
        {"stage ", true, false},
        {"stage", false, false},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(std::string("root '") + c.rootName + (c.attached ? "'" : "' detached"));
        Journal().clear();
        LiveSprite* root = NewSprite(c.rootName);
        LiveSprite* holder = NewSprite("holder");
        LiveLeaf* leaf = NewLeaf("leaf");
        // The leaf sits one level below holder, so the guard has to look past the leaf's direct
        // parent to find the root.
        S(holder)->addChild(D(leaf));
        if (c.attached) {
            S(root)->addChild(D(holder));
        }
        // Wraps a five-second timer, which journals its updates and stops.
        FXPtr guard(new StageGuard(D(leaf), Timer("t", 5.0f)));
        float dt = 1.0f;
        const FXPtr next = guard->update(dt);
        // A running guard returns itself from update; a guard that does not run returns something
        // else.
        EXPECT_EQ(next == guard, c.runs);
        const std::vector<std::string> ran = {"update t 1.000 of 5.000"};
        const std::vector<std::string> stopped = {"stop t"};
        // When running, the guard passes the update to its timer; otherwise it stops the timer
        // without updating it.
        EXPECT_EQ(Journal(), c.runs ? ran : stopped);
        if (!c.runs) {
            // A guard that ends on this update consumes no time, so dt comes back unchanged.
            EXPECT_FLOAT_EQ(dt, 1.0f);
        }
    }
}

TEST_F(FXDisplayTest, GuardStopsItsInnerAndEndsInTheUpdateAfterItsObjectLeftTheStage) {
    LiveSprite* stage = NewSprite("stage");
    LiveSprite* holder = NewSprite("holder");
    LiveLeaf* leaf = NewLeaf("leaf");
    S(stage)->addChild(D(holder));
    S(holder)->addChild(D(leaf));
    FXPtr guard(new StageGuard(D(leaf), Timer("t", 5.0f)));
    // Held while the guard lives.
    EXPECT_EQ(Count(D(leaf)), 2);
    float dt = 1.0f;
    EXPECT_EQ(guard->update(dt), guard);
    // The leaf keeps holder as its parent; only holder leaves the stage, and that is enough to end
    // the guard on the next update.
    S(stage)->removeChild(D(holder));
    dt = 1.0f;
    // The update after the removal returns empty, and the timer is stopped instead of advanced.
    EXPECT_FALSE(guard->update(dt));
    EXPECT_FLOAT_EQ(dt, 1.0f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update t 1.000 of 5.000", "stop t"}));
    // Releasing the guard gives back its reference on the leaf.
    guard.reset();
    EXPECT_EQ(Count(D(leaf)), 1);
}

// An object already marked dead is not referenced by either combinator; both end at their first
// update, and the discard does not detach it.
TEST_F(FXDisplayTest, AnObjectAlreadyDeadIsNeitherCountedNorGuarded) {
    LiveSprite* stage = NewSprite("stage");
    LiveLeaf* leaf = NewLeaf("leaf");
    S(stage)->addChild(D(leaf));
    D(leaf)->setMark(IGCRef::kDeadMark);
    {
        FXPtr guard(new StageGuard(D(leaf), Timer("t", 5.0f)));
        FXPtr discard(new fx::FlashFXDiscard(D(leaf)));
        EXPECT_EQ(Count(D(leaf)), 1);
        float dt = 1.0f;
        EXPECT_FALSE(guard->update(dt));
        EXPECT_FALSE(discard->update(dt));
        EXPECT_EQ(D(leaf)->getParent(), S(stage));
    }
    EXPECT_EQ(Count(D(leaf)), 1);
    // Restores the collector's unmarked colour, undoing the dead mark set above.
    D(leaf)->setMark(FlashMarkSweep::getUnmarkedColor());
}

// The discard holds the leaf until it has acted. clone gives back the same discard, and update
// detaches the leaf, ends at once and leaves dt alone.
TEST_F(FXDisplayTest, DiscardRemovesItsObjectFromASpriteParent) {
    LiveSprite* parent = NewSprite("parent");
    LiveLeaf* leaf = NewLeaf("leaf");
    S(parent)->addChild(D(leaf));
    FXPtr discard(new fx::FlashFXDiscard(D(leaf)));
    EXPECT_EQ(Count(D(leaf)), 2);
    EXPECT_EQ(discard->clone(), discard);
    float dt = 0.5f;
    EXPECT_FALSE(discard->update(dt));
    EXPECT_FLOAT_EQ(dt, 0.5f);
    EXPECT_EQ(D(leaf)->getParent(), nullptr);
    EXPECT_EQ(S(parent)->getChildrenCount(), 0);
    // Given up once removed.
    EXPECT_EQ(Count(D(leaf)), 1);
}

TEST_F(FXDisplayTest, StoppingASequenceThatHoldsADiscardRemovesTheObject) {
    LiveSprite* parent = NewSprite("parent");
    LiveLeaf* leaf = NewLeaf("leaf");
    S(parent)->addChild(D(leaf));
    // A one-second timer followed by a discard of the leaf.
    FXPtr sequence(new fx::FlashFXSeq(Timer("t", 1.0f), FXPtr(new fx::FlashFXDiscard(D(leaf)))));
    float dt = 0.5f;
    // At 0.5 of 1 second the sequence is still in its timer, so the discard has not acted yet.
    EXPECT_EQ(sequence->update(dt), sequence);
    EXPECT_EQ(D(leaf)->getParent(), S(parent));
    // Stopping the sequence stops the timer and still performs the pending discard, detaching the
    // leaf although the discard never ran an update.
    EXPECT_FALSE(sequence->stop());
    EXPECT_EQ(D(leaf)->getParent(), nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update t 0.500 of 1.000", "stop t"}));
}

// Two leaves with no sprite parent: one with no parent at all, and one inside a container that
// does not answer as a sprite.
TEST_F(FXDisplayTest, DiscardLeavesAnObjectWithoutASpriteParentUntouched) {
    LiveLeaf* orphan = NewLeaf("orphan");
    LiveOpaque* opaque = new LiveOpaque();
    // Registered with the collector, as NewLeaf does for the leaves.
    FlashMarkSweep::registerObject(opaque);
    LiveLeaf* inside = NewLeaf("inside");
    opaque->addChild(D(inside));
    // Confirms the premise: the container gives no sprite interface.
    ASSERT_EQ(static_cast<IFlashUnknown*>(opaque)->asSprite(), nullptr);
    for (LiveLeaf* leaf : {orphan, inside}) {
        SCOPED_TRACE(leaf->getName());
        // Whatever getParent reports beforehand must be unchanged after both update and stop.
        IFlashSprite* parentBefore = D(leaf)->getParent();
        FXPtr discard(new fx::FlashFXDiscard(D(leaf)));
        float dt = 0.5f;
        EXPECT_FALSE(discard->update(dt));
        // Stop also ends the discard without detaching anything.
        EXPECT_FALSE(discard->stop());
        EXPECT_EQ(D(leaf)->getParent(), parentBefore);
        // Still held until the discard goes.
        EXPECT_EQ(Count(D(leaf)), 2);
        discard.reset();
        EXPECT_EQ(Count(D(leaf)), 1);
    }
}

// Layer guards on a layer of the GUI manager, read from a layer list in a folder
// that the virtual file system reads.
class FXLayerGuardTest : public FXDisplayTest {
protected:
    void SetUp() override {
        FXDisplayTest::SetUp();
        // The folder and its layer list are made once per process, on the first SetUp, and the
        // folder is added once to the virtual file system's base paths. Later tests reuse it.
        static testsupport::TempDir* folder = [] {
            testsupport::TempDir* dir = new testsupport::TempDir();
            dir->Write("fx_layers.xml", "<Layers><Layer name=\"fxlayer\"/></Layers>");
            IO::VirtualFileSystem::Instance().AddBasePath(dir->Path());
            return dir;
        }();
        (void)folder;
        // Layers are loaded afresh for every test, and TearDown unloads them all, so the layer
        // pointer is valid only within one test.
        Core::GUIManager::Instance().LoadLayers("fx_layers.xml");
        layer = Core::GUIManager::Instance().getLayer("fxlayer");
        // An assertion in SetUp stops the test before a null layer can be used.
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        Core::GUIManager::Instance().UnloadAll();
        FXDisplayTest::TearDown();
    }
    Layer* layer = nullptr;
};

// The guard follows the layer named "fxlayer". Deinit stops the inners of both the guard and its
// clone, which journal as two stops.
TEST_F(FXLayerGuardTest, DeinitStopsTheInnerAndTheGuardEndsAtItsNextUpdate) {
    FXPtr guard(new fx::FlashFXLayerGuard("fxlayer", Timer("t", 5.0f)));
    // Cloning a guard clones its inner, which journals the clone.
    FXPtr copy = guard->clone();
    ASSERT_TRUE(copy);
    float dt = 1.0f;
    EXPECT_EQ(guard->update(dt), guard);
    // Init comes before Deinit, so the deinit is the one that reaches the guards.
    layer->Init();
    layer->Deinit();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"clone t 5.000", "update t 1.000 of 5.000",
                                                   "stop t", "stop t+"}));
    dt = 1.0f;
    // After the deinit, the guard ends at its next update and consumes no time.
    EXPECT_FALSE(guard->update(dt));
    EXPECT_FLOAT_EQ(dt, 1.0f);
    // Ended guards have let go of the layer.
    EXPECT_FALSE(guard->clone());
    Journal().clear();
    // A second deinit journals nothing: neither guard follows the layer any more.
    layer->Deinit();
    EXPECT_TRUE(Journal().empty());
}

// A 0.5-second timer updated by 1 second ends the guard. dt comes back as 0.5, the time the timer
// did not use.
TEST_F(FXLayerGuardTest, AGuardWhoseInnerEndedNoLongerFollowsTheLayer) {
    FXPtr guard(new fx::FlashFXLayerGuard("fxlayer", Timer("t", 0.5f)));
    float dt = 1.0f;
    EXPECT_FALSE(guard->update(dt));
    EXPECT_FLOAT_EQ(dt, 0.5f);
    // The ended guard no longer reacts to the layer, so nothing beyond the update is journaled.
    layer->Deinit();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update t 1.000 of 0.500"}));
}

// The guard follows its layer by name: a layer unloaded under a running guard is
// never touched again, and a clone looks the name up afresh.
TEST_F(FXLayerGuardTest, AGuardOutlivesItsUnloadedLayer) {
    // Built while the layer is loaded.
    FXPtr guard(new fx::FlashFXLayerGuard("fxlayer", Timer("t", 5.0f)));
    // Unloading invalidates the fixture's pointer, so it is nulled before anything can use it.
    Core::GUIManager::Instance().UnloadAll();
    layer = nullptr;
    // Emptied so that only the clone's lookup error is captured.
    testsupport::LogRecorder::Instance().Clear();
    // The clone looks the layer name up again, logs the error, and still returns a guard.
    FXPtr copy = guard->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR),
              (std::vector<std::string>{"Layer fxlayer not found!"}));
    float dt = 1.0f;
    // The clone found no layer, so it ends at its first update.
    EXPECT_FALSE(copy->update(dt));
    // The original guard keeps running its inner after the unload.
    EXPECT_EQ(guard->update(dt), guard);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"clone t 5.000", "update t 1.000 of 5.000"}));
}

// An unknown layer name logs an error at construction and releases the inner at once. The third
// timer argument makes its destruction show in the journal.
TEST_F(FXLayerGuardTest, AnUnknownLayerEndsTheGuardAtItsFirstUpdate) {
    testsupport::LogRecorder::Instance().Clear();
    FXPtr guard(new fx::FlashFXLayerGuard("nolayer", Timer("t", 5.0f, true)));
    // The inner is let go at once, without running.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"destroyed t"}));
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    EXPECT_EQ(errors, (std::vector<std::string>{"Layer nolayer not found!"}));
    float dt = 0.5f;
    // The guard ends at its first update without consuming dt.
    EXPECT_FALSE(guard->update(dt));
    EXPECT_FLOAT_EQ(dt, 0.5f);
    // An ended guard has no layer and no inner, so clone returns empty.
    EXPECT_FALSE(guard->clone());
}

}  // namespace
}  // namespace fxtest
