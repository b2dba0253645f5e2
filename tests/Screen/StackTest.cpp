// Immediate stack operations, queries, the snapshot, the lock counter and the
// inactivity time.
#include "ScreenFixture.h"
#include "Support/ReportRecorder.h"

namespace screentest {
namespace {

// pushLayer on a layer already on the stack moves it to the top without a second Init: pushing A,
// B, B, A leaves B below A and only two Init events.
TEST_F(ScreenTest, PushMovesWithoutInitialisingAgain) {
    LoadLayers({"A", "B"});
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    screen.pushLayer(L("B"));
    screen.pushLayer(L("A"));
    EXPECT_EQ(Events(), "A:Init B:Init");
    EXPECT_EQ(Stack(), "B A");
    EXPECT_EQ(screen.getMainLayerName(), "A");
    EXPECT_EQ(screen.GetSecondLayer(), L("B"));
    testsupport::ReportRecorder rec;
    // A null layer fails one check and leaves the stack untouched.
    screen.pushLayer(static_cast<Layer*>(nullptr));
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_EQ(Stack(), "B A");
}

TEST_F(ScreenTest, PushBeforeAndAfterAReferenceLayer) {
    LoadLayers({"A", "B", "C", "D"});
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    // pushLayerBefore puts the layer directly below the reference and pushLayerAfter directly
    // above it, so A B becomes A C B and then A D C B.
    screen.pushLayerBefore("C", "B");
    EXPECT_EQ(Stack(), "A C B");
    screen.pushLayerAfter("D", "A");
    EXPECT_EQ(Stack(), "A D C B");
    ClearEvents();
    screen.pushLayerAfter("B", "A");  // moves, no Init
    EXPECT_EQ(Stack(), "A B D C");
    screen.pushLayerBefore("A", "D");
    EXPECT_EQ(Stack(), "B A D C");
    screen.pushLayerBefore("A", "D");  // already there
    screen.pushLayerAfter("D", "D");   // is the reference
    EXPECT_EQ(Stack(), "B A D C");
    EXPECT_EQ(Events(), "");
}

// An unknown or absent reference puts the layer on top without any report; only asking for an
// unloaded layer counts as a failed check.
TEST_F(ScreenTest, UnknownReferenceLayerPutsTheLayerOnTop) {
    LoadLayers({"A", "B", "C"});
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    testsupport::ReportRecorder rec;
    screen.pushLayerBefore("C", "Nowhere");
    EXPECT_EQ(Stack(), "A B C");
    screen.pushLayerAfter("A", "Nowhere");
    EXPECT_EQ(Stack(), "B C A");
    // A loaded reference that is not on the stack counts as missing as well.
    screen.pushLayer(L("A"));
    screen.popLayer();
    screen.pushLayerAfter("B", "A");
    EXPECT_EQ(Stack(), "C B");
    // A layer that is not loaded: the check, and nothing else.
    screen.pushLayerBefore("Nobody", "B");
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_TRUE(rec.HasMessage("layer"));
    EXPECT_EQ(Stack(), "C B");
}

TEST_F(ScreenTest, TakingLayersOffDeinitialisesThoseThatAllowIt) {
    LoadLayers({"A", "B", "C", "D"});
    for (const char* name : {"A", "B", "C", "D"}) {
        screen.pushLayer(L(name));
    }
    // A layer that refuses deinit leaves without a Deinit notice, so only D is heard; removing an
    // unknown name changes nothing.
    L("C")->SetAllowDeinit(false);
    ClearEvents();
    screen.popLayer();
    screen.RemoveLayer("C");
    screen.RemoveLayer("Nobody");
    EXPECT_EQ(Events(), "D:Deinit");
    EXPECT_EQ(Stack(), "A B");
    screen.pushLayer(L("C"));
    // Layers below C go bottom first, so A then B are deinitialised after C's Init.
    screen.popBackgroundUntilLayer(L("C"));
    EXPECT_EQ(Stack(), "C");
    EXPECT_EQ(Events(), "D:Deinit C:Init A:Deinit B:Deinit");
    screen.pushLayer(L("D"));
    ClearEvents();
    screen.popBackgroundUntilLayer(L("A"));  // not on the stack: all go
    EXPECT_EQ(Stack(), "");
    // C still refuses deinit, so only D is heard although both leave.
    EXPECT_EQ(Events(), "D:Deinit");
    testsupport::ReportRecorder rec;
    // Popping an empty stack fails one check.
    screen.popLayer();
    EXPECT_EQ(rec.Count(), 1);
}

// Each query on an empty or too short stack returns null or an empty name and reports a failed
// check.
TEST_F(ScreenTest, QueriesOnTooSmallAStack) {
    LoadLayers({"A", "B"});
    testsupport::ReportRecorder rec;
    EXPECT_EQ(screen.GetTopLayer(), nullptr);
    EXPECT_EQ(screen.getMainLayerName(), "");
    EXPECT_EQ(screen.GetLayerNextTo("A"), nullptr);
    EXPECT_TRUE(rec.HasMessage("На экране нет ни одного слоя!"));
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    EXPECT_EQ(screen.GetLayerNameNextTo("B"), "A");
    EXPECT_EQ(screen.GetLayerNameNextTo("A"), "");
    EXPECT_TRUE(rec.HasMessage("За слоем: A нет других слоев!"));
    EXPECT_EQ(screen.GetLayerNextTo("Z"), nullptr);
    EXPECT_TRUE(rec.HasMessage("Не найдено ни одного слоя с именем: Z!"));
    // Index 2 is one past the top of a two-layer stack; both bad indices fail the same bounds
    // check.
    EXPECT_EQ(screen.getLayer(2), nullptr);
    EXPECT_EQ(screen.getLayer(-1), nullptr);
    EXPECT_TRUE(rec.HasMessage("index >= 0 && index < (int)_layers.size()"));
    EXPECT_TRUE(screen.isLayerOnScreen("A"));
    EXPECT_FALSE(screen.isLayerOnScreen("Z"));
}

// LoadSnapShot brings back the stored stack and initialises only layers not already on it, so
// reloading an unchanged stack is silent.
TEST_F(ScreenTest, SnapshotRestoresTheStackAndInitialisesOnlyTheDifference) {
    LoadLayers({"A", "B", "C"});
    screen.pushLayer(L("A"));
    screen.pushLayer(L("B"));
    L("B")->SetAllowDeinit(false);
    screen.StoreSnapShot();
    ClearEvents();
    screen.LoadSnapShot();
    EXPECT_EQ(Events(), "");
    screen.popLayer();
    screen.pushLayer(L("C"));
    ClearEvents();
    // Going from A C back to A B: C leaves with Deinit, B returns with Init, and A, on both
    // stacks, hears nothing.
    screen.LoadSnapShot();
    EXPECT_EQ(Stack(), "A B");
    // Leaving layers are deinitialised whatever they allow.
    EXPECT_EQ(Events(), "C:Deinit B:Init");
    screen.Clear();
    // Storing an empty stack makes the later load fail its size check, and the stack still ends
    // empty, without the A pushed in between.
    screen.StoreSnapShot();
    testsupport::ReportRecorder rec;
    screen.pushLayer(L("A"));
    screen.LoadSnapShot();
    EXPECT_TRUE(rec.HasMessage("_savedLayers.size() > 0"));
    EXPECT_EQ(Stack(), "");
}

// An unmatched Unlock still decrements after its check fails, taking the counter to -1, so one
// Lock only brings it back to zero and a second is needed to lock.
TEST_F(ScreenTest, UnlockingBelowZeroNeedsAnExtraLock) {
    EXPECT_FALSE(screen.isLocked());
    screen.Lock();
    EXPECT_TRUE(screen.isLocked());
    screen.Unlock();
    EXPECT_FALSE(screen.isLocked());
    {
        testsupport::ReportRecorder rec;
        screen.Unlock();
        EXPECT_TRUE(rec.HasMessage("_lockCounter > 0"));
    }
    screen.Lock();  // back to zero only
    EXPECT_FALSE(screen.isLocked());
    screen.Lock();
    EXPECT_TRUE(screen.isLocked());
    // Leaves the counter at zero so the next test starts unlocked.
    screen.Unlock();
}

// Update adds each delta to the inactivity time, 0.25 + 0.5 = 0.75, and ResetInactivityTime sets
// it to its argument.
TEST_F(ScreenTest, InactivityTimeGrowsWithUpdates) {
    screen.ResetInactivityTime(0.0f);
    screen.Update(0.25f);
    screen.Update(0.5f);
    EXPECT_FLOAT_EQ(screen.GetInactivityTime(), 0.75f);
    screen.ResetInactivityTime(2.0f);
    EXPECT_FLOAT_EQ(screen.GetInactivityTime(), 2.0f);
}

// The debug layer is set without Init and drawn after the stack, so with one layer on the stack
// its probe is the second draw.
TEST_F(ScreenTest, DebugLayerIsUpdatedAndDrawnLastWithoutInit) {
    LoadLayers({"A", "Dbg"});
    screen.pushLayer(L("A"));
    screen.setDebugLayer(L("Dbg"));
    EXPECT_EQ(Events(), "A:Init");
    screen.Draw();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].layer, "Dbg");
    // The name overload finds the same loaded layer.
    screen.setDebugLayer("Dbg");
    EXPECT_EQ(screen.GetDebugLayer(), L("Dbg"));
    testsupport::ReportRecorder rec;
    // Null is accepted and clears the debug layer.
    screen.setDebugLayer(static_cast<Layer*>(nullptr));
    EXPECT_EQ(screen.GetDebugLayer(), nullptr);
}

}  // namespace
}  // namespace screentest
