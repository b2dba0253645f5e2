/*
 * Tests for Core::ControllerManager, using a Probe that logs every step it is given and flags its
 * own destruction. A controller passed to addController waits in a pending list that Update never
 * touches. AddPending moves the pending controllers into the active list and gives each one a
 * single zero step. On each Update pass, every active controller is first asked IsFinished. A
 * finished one is released, and it is destroyed unless another intrusive_ptr still holds it. A
 * paused one is asked but not stepped, and the rest are stepped in the order they were added.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ControllerManager.h"

namespace {

// Records every step it is given; finishes when told to.
class Probe : public IController {
public:
    // alive is set here and cleared in the destructor, so a test can see the exact moment the
    // manager's last reference destroys the probe.
    Probe(std::vector<float>& steps, bool& alive)
        : IController("probe"), steps_(steps), alive_(alive) {
        alive_ = true;
    }
    ~Probe() override { alive_ = false; }

    void Update(float dt) override {
        steps_.push_back(dt);
        if (onUpdate)
            onUpdate();
    }
    // asked counts the polls, which shows that a paused controller is still checked for being
    // finished.
    bool IsFinished() override {
        ++asked;
        return finished;
    }

    bool finished = false;
    int asked = 0;
    // This runs inside Update, which lets a test call back into the manager in the middle of a
    // pass.
    std::function<void()> onUpdate;

private:
    std::vector<float>& steps_;
    bool& alive_;
};

TEST(ControllerManager, ControllerAddedDuringFrameStartsNextFrame) {
    Core::ControllerManager manager;
    std::vector<float> steps;
    bool alive = false;
    // The manager takes the raw pointer as an owner: Clear below destroys the probe without the
    // test deleting it.
    auto* probe = new Probe(steps, alive);
    manager.addController(probe);
    EXPECT_EQ(manager.PendingCount(), 1u);

    manager.Update(0.016f);  // still pending: not updated
    EXPECT_TRUE(steps.empty());
    manager.AddPending();
    EXPECT_EQ(steps, (std::vector<float>{0.0f}));
    EXPECT_EQ(manager.ActiveCount(), 1u);
    // With the pending list already empty, AddPending gives no step, so the next step recorded is
    // the real 0.02.
    manager.AddPending();  // nothing new: no second zero step
    manager.Update(0.02f);
    EXPECT_EQ(steps, (std::vector<float>{0.0f, 0.02f}));

    manager.Clear();
    EXPECT_FALSE(alive);
}

TEST(ControllerManager, FinishedAtFirstAskIsReleasedWithoutRealStep) {
    Core::ControllerManager manager;
    std::vector<float> steps;
    bool alive = false;
    auto* probe = new Probe(steps, alive);
    // Because finished is checked before stepping, Update(0.5) releases the probe and 0.5 never
    // appears in steps.
    probe->finished = true;
    manager.addController(probe);
    manager.AddPending();
    manager.Update(0.5f);
    EXPECT_FALSE(alive);
    EXPECT_EQ(steps, (std::vector<float>{0.0f}));
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST(ControllerManager, PausedControllerIsAskedAndReleased) {
    Core::ControllerManager manager;
    std::vector<float> steps;
    bool alive = false;
    auto* probe = new Probe(steps, alive);
    probe->SetPaused(true);
    manager.addController(probe);
    manager.AddPending();  // the first zero step is given even when paused
    manager.Update(0.1f);
    manager.Update(0.1f);
    EXPECT_EQ(probe->asked, 2);
    EXPECT_EQ(steps, (std::vector<float>{0.0f}));

    probe->finished = true;
    manager.Update(0.1f);
    EXPECT_FALSE(alive);
}

TEST(ControllerManager, OtherOwnersKeepReleasedControllersAlive) {
    Core::ControllerManager manager;
    std::vector<float> steps;
    bool alive = false;
    // held keeps its own reference, so the manager dropping the finished probe leaves it alive
    // until held.reset().
    boost::intrusive_ptr<Probe> held(new Probe(steps, alive));
    manager.addController(held.get());
    manager.AddPending();
    held->finished = true;
    manager.Update(0.1f);
    EXPECT_EQ(manager.ActiveCount(), 0u);
    EXPECT_TRUE(alive);
    held.reset();
    EXPECT_FALSE(alive);
}

TEST(ControllerManager, ControllersRunInOrderAndMayAddOrClearDuringUpdate) {
    Core::ControllerManager manager;
    std::vector<float> a, b, c;
    bool aliveA = false, aliveB = false, aliveC = false;
    auto* first = new Probe(a, aliveA);
    auto* second = new Probe(b, aliveB);
    manager.addController(first);
    manager.addController(second);
    manager.AddPending();

    // An update that adds a controller: it waits for the next AddPending.
    bool added = false;
    first->onUpdate = [&] {
        if (!added)
            manager.addController(new Probe(c, aliveC));
        added = true;
    };
    // first and second each hold two steps, the zero from AddPending and this 1.0. The probe added
    // by first's hook stays pending during the pass.
    manager.Update(1.0f);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 2u);
    EXPECT_TRUE(c.empty());
    manager.AddPending();
    EXPECT_EQ(c, (std::vector<float>{0.0f}));

    // An update that clears the manager does not pull the pass out from under it.
    second->onUpdate = [&] { manager.Clear(); };
    // second's hook clears the manager mid-pass, yet the pass returns normally and all three
    // probes end up destroyed.
    manager.Update(1.0f);
    EXPECT_FALSE(aliveA);
    EXPECT_FALSE(aliveB);
    EXPECT_FALSE(aliveC);
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

}  // namespace
