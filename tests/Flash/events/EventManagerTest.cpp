// Event dispatch: registration by identity and id, the three phases of a dispatch,
// stopping, delivery to the target alone, broadcasts, the limit on the path, and
// handlers that change the registry or throw while an event is delivered.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include "Flash/FlashTestObjects.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

using Strings = std::vector<std::string>;

// Records the current target's name and the phase of each call, and each change of
// current target it is told of.
class TracedEvent : public FlashEvent {
public:
    // Traces its calls so that tests can check which objects became the current target, and in
    // what order.
    TracedEvent(const std::string& type, bool upward) : FlashEvent(type, upward) {}
    // Called once for each change of current target. An upward dispatch from B in PathTest records
    // S, A, B, A: one entry for each object whose handlers ran, in visiting order.
    void onCurrentTarget(IFlashDisplayObject* object) override {
        changes.push_back(object->getName());
    }
    Strings changes;
};

class EventManagerTest : public FlashTest {
protected:
    // The singleton registry. Handlers added here outlive the call that added them, so tests
    // remove some handlers when they are done.
    EventManager& events = EventManager::getInstance();
    Strings log;

    // A handler that logs "<label> phase <n>".
    EventManager::Callback Logging(const std::string& label, uint32_t identity) {
        // The handler writes through a pointer to this fixture's log, so it must not run after the
        // fixture is gone. The identity is what registration and removal compare, not the
        // callable.
        Strings* out = &log;
        return EventManager::Callback(
            [out, label](FlashEvent& e) {
                out->push_back(label + " phase " + std::to_string(e.getPhase()));
            },
            identity);
    }
    EventManager::Callback Doing(const std::string& label, uint32_t identity,
                                 std::function<void(FlashEvent&)> action) {
        // The label is logged before the action runs, so the log shows exactly where the action
        // took effect among the other handlers.
        Strings* out = &log;
        return EventManager::Callback(
            [out, label, action](FlashEvent& e) {
                out->push_back(label);
                action(e);
            },
            identity);
    }
};

// A stage S holds A, which holds B.
class PathTest : public EventManagerTest {
protected:
    void SetUp() override {
        EventManagerTest::SetUp();
        s = S(NewSprite("S"));
        a = S(NewSprite("A"));
        b = NewLeaf("B");
        s->addChild(a);
        a->addChild(b);
        // Every handler on one object and type needs a distinct identity; that is why A's capture
        // and upward handlers use 1 and 2.
        events.addHandler(s, "x", Logging("S capture", 1), true);
        events.addHandler(a, "x", Logging("A capture", 1), true);
        events.addHandler(a, "x", Logging("A", 2), false);
        events.addHandler(b, "x", Logging("B", 1), false);
        // Capture handlers on the target itself never run in a dispatch.
        events.addHandler(b, "x", Logging("B capture", 2), true);
    }
    IFlashSprite* s;
    IFlashSprite* a;
    IFlashDisplayObject* b;
};

// Phases are 0 for capture, 1 at the target and 2 upward. S has no upward handler, so the walk
// ends at A and A stays the current target.
TEST_F(PathTest, DispatchRunsCaptureTargetAndUpwardPhases) {
    TracedEvent upward("x", true);
    events.dispatch(b, upward);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "A capture phase 0", "B phase 1", "A phase 2"}));
    EXPECT_EQ(upward.changes, (Strings{"S", "A", "B", "A"}));
    EXPECT_EQ(upward.getTarget(), b);
    EXPECT_EQ(upward.getTargetName(), "B");
    EXPECT_EQ(upward.getCurrentTarget(), a);

    log.clear();
    // A non-upward event stops after the target, so "A phase 2" is missing.
    TracedEvent plain("x", false);
    events.dispatch(b, plain);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "A capture phase 0", "B phase 1"}));

    // Objects without handlers of the type are not on the path; other types are apart.
    log.clear();
    FlashEvent other("y", true);
    events.dispatch(b, other);
    EXPECT_TRUE(log.empty());
    // An event that was never dispatched has no target and reports the name "none".
    EXPECT_EQ(FlashEvent("y", true).getTargetName(), "none");
}

TEST_F(PathTest, StoppingPropagationLetsTheObjectsOtherHandlersRun) {
    // Identity 3 is added after A's identity-1 capture handler and before identity 4, so it runs
    // between them. Stopping propagation here still lets identity 4 run on A, but B and the upward
    // phase are skipped.
    events.addHandler(a, "x", Doing("A stops", 3, [](FlashEvent& e) { e.stopPropagation(); }),
                      true);
    events.addHandler(a, "x", Logging("A capture after", 4), true);
    FlashEvent event("x", true);
    events.dispatch(b, event);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "A capture phase 0", "A stops",
                            "A capture after phase 0"}));
    EXPECT_TRUE(event.isPropagationStopped());

    // The next dispatch of the same event starts afresh.
    log.clear();
    // Only identity 3 matters for removal; the label is ignored. The stopped event runs fully
    // again: S capture, A capture, A capture after, B and A upward make 5 entries.
    events.removeHandler(a, "x", Logging("", 3));
    events.dispatch(b, event);
    EXPECT_EQ(log.size(), 5u);
}

// Unlike a plain stop, an immediate stop also skips A's remaining handler. It sets both stopped
// flags.
TEST_F(PathTest, StoppingImmediatePropagationEndsAtOnce) {
    events.addHandler(
        a, "x", Doing("A stops", 3, [](FlashEvent& e) { e.stopImmediatePropagation(); }), true);
    events.addHandler(a, "x", Logging("A capture after", 4), true);
    FlashEvent event("x", true);
    events.dispatch(b, event);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "A capture phase 0", "A stops"}));
    EXPECT_TRUE(event.isImmediatePropagationStopped());
    EXPECT_TRUE(event.isPropagationStopped());
}

// Only the object's non-capture handlers run, and always as phase 1, even for A, whose handler is
// upward in a full dispatch. The same event object is reused for both calls.
TEST_F(PathTest, DispatchToTargetRunsTheTargetsHandlersAlone) {
    FlashEvent event("x", true);
    events.dispatchToTarget(b, event);
    EXPECT_EQ(log, Strings{"B phase 1"});
    log.clear();
    events.dispatchToTarget(a, event);
    EXPECT_EQ(log, Strings{"A phase 1"});
}

TEST_F(PathTest, AnIdentityIsAddedOnceAndHandlersGoByIdentityOrId) {
    const uint32_t first = events.addHandler(b, "y", Logging("B y", 10), false);
    // A repeated identity on the same object and type returns the existing id and keeps the first
    // callable, so "B y again" never logs.
    EXPECT_EQ(events.addHandler(b, "y", Logging("B y again", 10), false), first);
    const uint32_t second = events.addHandler(b, "y", Logging("B y other", 11), false);
    EXPECT_NE(second, first);
    FlashEvent event("y", false);
    events.dispatch(b, event);
    EXPECT_EQ(log, (Strings{"B y phase 1", "B y other phase 1"}));

    log.clear();
    // Removing an id twice, or removing an id that was never issued, changes nothing and does not
    // throw.
    events.removeHandlerById(first);
    events.removeHandlerById(first);
    events.removeHandlerById(123456);
    events.dispatch(b, event);
    EXPECT_EQ(log, Strings{"B y other phase 1"});
    // Removal by identity (the callable itself does not matter).
    events.removeHandler(b, "y", EventManager::Callback(EventManager::Function(), 11));
    EXPECT_FALSE(events.hasHandlers(b, "y"));
    EXPECT_TRUE(events.hasHandlers(b, "x"));
    // The id of a removed handler is no longer known.
    events.removeHandlerById(second);

    // This drops both of A's handlers for every type. Only S's capture handler and B's target
    // handler remain on the path.
    events.removeAllHandlers(a);
    log.clear();
    FlashEvent x("x", true);
    events.dispatch(b, x);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "B phase 1"}));
}

TEST_F(PathTest, ChangesDuringADeliveryWaitForTheNextOne) {
    uint32_t late = 0;
    // The changes are made while S's capture handler runs, in the middle of a dispatch.
    events.addHandler(s, "x",
                      Doing("S changes", 5,
                            [&](FlashEvent&) {
                                events.removeAllHandlers(b);
                                late = events.addHandler(a, "x", Logging("A late", 6), false);
                            }),
                      true);
    FlashEvent event("x", true);
    events.dispatch(b, event);
    // The current dispatch still delivers to B and does not run "A late". Its path and handler
    // lists were fixed when it started.
    EXPECT_EQ(log, (Strings{"S capture phase 0", "S changes", "A capture phase 0", "B phase 1",
                            "A phase 2"}));
    log.clear();
    // B is now off the path. A is the target, so its capture handler is skipped and its two
    // non-capture handlers run as phase 1. "S changes" runs again and re-adds identity 6, which
    // yields no second "A late".
    events.dispatch(a, event);
    EXPECT_EQ(log, (Strings{"S capture phase 0", "S changes", "A phase 1", "A late phase 1"}));
    events.removeHandlerById(late);
}

TEST_F(EventManagerTest, TheLongestPathHolds1024Objects) {
    // A chain of sprites, each with a handler, then one object more.
    std::vector<IFlashSprite*> chain{S(NewSprite("n0"))};
    // The chain ends up exactly kMaxPathNodes long: n0 is the stage-less root and each new sprite
    // is the child of the previous one.
    while (chain.size() < EventManager::kMaxPathNodes) {
        IFlashSprite* next = S(NewSprite("n" + std::to_string(chain.size())));
        chain.back()->addChild(next);
        chain.push_back(next);
    }
    for (IFlashSprite* node : chain) {
        events.addHandler(node, "deep", Logging("n", 1), true);
    }
    FlashEvent event("deep", false);
    events.dispatch(chain.back(), event);
    // Capture handlers on the target never run, so a 1024-node chain logs 1023 calls.
    EXPECT_EQ(log.size(), EventManager::kMaxPathNodes - 1);

    log.clear();
    IFlashDisplayObject* tip = NewLeaf("tip");
    chain.back()->addChild(tip);
    // The tip makes the path one object longer than the limit.
    events.addHandler(tip, "deep", Logging("tip", 1), false);
    testsupport::ReportRecorder reports;
    // The over-long path halts the dispatch before any handler runs. One report is raised, and
    // every reference the path took is released, so refcounts are back to 1.
    events.dispatch(tip, event);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Halt occured");
    EXPECT_EQ(reports.Last().message, "too many nodes");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tip->getRefCount(), 1);
    EXPECT_EQ(chain.back()->getRefCount(), 1);
}

// R holds A (with A1) and B; every object has a handler.
class BroadcastTest : public EventManagerTest {
protected:
    void SetUp() override {
        EventManagerTest::SetUp();
        r = S(NewSprite("R"));
        a = S(NewSprite("A"));
        a1 = NewLeaf("A1");
        b = NewLeaf("B");
        r->addChild(a);
        r->addChild(b);
        a->addChild(a1);
        // The casts give the initializer list a single element type.
        for (IFlashDisplayObject* o :
             {static_cast<IFlashDisplayObject*>(r), static_cast<IFlashDisplayObject*>(a), a1, b}) {
            events.addHandler(o, "go", Logging(o->getName(), 1), false);
        }
    }
    IFlashSprite* r;
    IFlashSprite* a;
    IFlashDisplayObject* a1;
    IFlashDisplayObject* b;
};

TEST_F(BroadcastTest, TheSubtreeHearsItDeepestFirst) {
    TracedEvent event("go", false);
    // The target is logged first, then the subtree with each child's descendants before the child:
    // R, A1, A, B. The event's target stays R throughout.
    events.broadcast(r, event, false);
    EXPECT_EQ(log, (Strings{"R phase 1", "A1 phase 1", "A phase 1", "B phase 1"}));
    EXPECT_EQ(event.getTarget(), r);

    // Propagating first dispatches along the target's path.
    log.clear();
    events.addHandler(r, "go", Logging("R capture", 2), true);
    // When propagating, the first step is an ordinary dispatch to A. Capture runs on R, and there
    // is no upward phase because the event is non-upward. Then A's subtree (A1) hears it, and A is
    // not repeated. The event object from the previous broadcast is reused.
    events.broadcast(a, event, true);
    EXPECT_EQ(log, (Strings{"R capture phase 0", "A phase 1", "A1 phase 1"}));
}

TEST_F(BroadcastTest, AHandledEventStopsAfterTheTargetsOwnHandlers) {
    // Marking the event handled lets R's remaining handlers finish, but the subtree never hears
    // it.
    events.addHandler(r, "go", Doing("R handles", 2, [](FlashEvent& e) { e.setHandled(); }), false);
    FlashEvent event("go", false);
    events.broadcast(r, event, false);
    EXPECT_EQ(log, (Strings{"R phase 1", "R handles"}));

    // A leaf target has no subtree.
    log.clear();
    // A fresh event is needed because the previous one is marked handled.
    FlashEvent fresh("go", false);
    events.broadcast(b, fresh, false);
    EXPECT_EQ(log, Strings{"B phase 1"});
}

// Dispatches from inside a hit test, so that a stack root is held when a handler
// throws.
class DispatchingDelegate : public IHitTestDelegate {
public:
    // Only the hit on A dispatches, so the throw happens while the hit test holds its references.
    void onHit(IFlashDisplayObject* object, float, float) override {
        if (object->getName() == "A") {
            FlashEvent event("boom", true);
            EventManager::getInstance().dispatch(target, event);
        }
    }
    IFlashDisplayObject* target = nullptr;
};

TEST_F(EventManagerTest, AThrowingHandlerLeavesNoReferenceBehind) {
    IFlashSprite* r = S(NewSprite("R"));
    IFlashSprite* a = S(NewSprite("A"));
    IFlashDisplayObject* leaf = NewLeaf("leaf");
    r->addChild(a);
    a->addChild(leaf);
    events.addHandler(r, "boom", Logging("R", 1), true);
    events.addHandler(a, "boom", Logging("A", 1), false);
    // An empty callable throws when called.
    events.addHandler(leaf, "boom", EventManager::Callback(EventManager::Function(), 2), false);

    DispatchingDelegate delegate;
    delegate.target = leaf;
    // The exception escapes both the dispatch and the hit test. R's capture handler has run by
    // then, but A's upward handler never does.
    EXPECT_THROW(r->hitTest(5.0f, 5.0f, &delegate), boost::bad_function_call);
    EXPECT_EQ(log, Strings{"R phase 0"});
    for (IFlashDisplayObject* o :
         {static_cast<IFlashDisplayObject*>(r), static_cast<IFlashDisplayObject*>(a), leaf}) {
        // Refcounts of 1 and a stack refcount of 0 show that unwinding released what the path and
        // the hit test held.
        EXPECT_EQ(o->getRefCount(), 1) << o->getName();
    }
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
}

}  // namespace
