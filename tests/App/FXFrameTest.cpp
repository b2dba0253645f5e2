// The running fx trees inside the running application: each frame advances them by
// its step after the loading step and before the game's update, and the orderly
// shutdown releases them without their finishing actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/fx/EffectRegistry.h"
#include "Platform/QuitMessage.h"
#include "Support/Display.h"

namespace {

std::vector<std::string>& FrameOrder() {
    static std::vector<std::string> order;
    return order;
}

// Keeps running and notes every step it is given.
class StepProbe : public fx::FlashFXCombinator {
public:
    explicit StepProbe(bool* destroyed) : _destroyed(destroyed) {}
    ~StepProbe() override { *_destroyed = true; }
    fx::FXPtr update(float& dt) override {
        steps.push_back(dt);
        FrameOrder().push_back("fx");
        return fx::FXPtr(this);
    }
    fx::FXPtr stop() override { return fx::FXPtr(); }
    fx::FXPtr clone() override { return fx::FXPtr(this); }

    std::vector<float> steps;

private:
    bool* _destroyed;
};

class FXDelegate : public Core::EngineAppDelegate {
public:
    static constexpr int kFrames = 3;
    StepProbe* probe = nullptr;
    bool probeDestroyed = false;
    CPrototype<FlashSprite>* parent = nullptr;
    CPrototype<FlashSprite>* child = nullptr;
    // Per frame: the step, and the steps the probe had been given by the update.
    std::vector<float> frameSteps;
    std::vector<std::vector<float>> probeSteps;
    int discardId = 0;

    void OnAfterStart() override {
        parent = CreateStandAloneObject<CPrototype<FlashSprite>>();
        child = CreateStandAloneObject<CPrototype<FlashSprite>>();
        static_cast<IFlashSprite*>(parent)->addChild(static_cast<IFlashSprite*>(child));
        probe = new StepProbe(&probeDestroyed);
        FX(fx::FXPtr(probe));
    }
    void OnLoadingStep() override { FrameOrder().push_back("loading"); }
    void Update(float dt) override {
        FrameOrder().push_back("update");
        frameSteps.push_back(dt);
        probeSteps.push_back(probe->steps);
        if (static_cast<int>(frameSteps.size()) == kFrames) {
            // Started after this frame's walk: still pending when the loop ends.
            discardId =
                FX(fx::Seq(fx::GlobalFXOne(),
                           fx::FXPtr(new fx::FlashFXDiscard(static_cast<IFlashSprite*>(child)))));
            Platform::PostQuitMessage();
        }
    }
};

TEST(FXFrame, TreesAdvanceByEachFrameStepBeforeTheGameAndAreReleasedAtShutdown) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    FXDelegate delegate;
    RunApplication(&delegate);

    ASSERT_EQ(delegate.frameSteps.size(), static_cast<size_t>(FXDelegate::kFrames));
    for (int frame = 0; frame < FXDelegate::kFrames; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<float>& steps = delegate.probeSteps[frame];
        // The zero-time update of FX, then one update per frame so far, the last of
        // them exactly this frame's step.
        ASSERT_EQ(steps.size(), static_cast<size_t>(frame + 2));
        EXPECT_EQ(steps.front(), 0.0f);
        EXPECT_EQ(steps.back(), delegate.frameSteps[frame]);
        EXPECT_GE(steps.back(), 0.0f);
    }
    // In every frame the loading step comes first, then the effects, then the game.
    const std::vector<std::string>& order = FrameOrder();
    size_t updates = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == "update") {
            ++updates;
            ASSERT_GE(i, 2u);
            EXPECT_EQ(order[i - 1], "fx");
            EXPECT_EQ(order[i - 2], "loading");
        }
    }
    EXPECT_EQ(updates, static_cast<size_t>(FXDelegate::kFrames));

    // Shutdown dropped both trees: the pending discard let its object go without
    // removing it, and the collector's final pass left the test's own references.
    EXPECT_EQ(delegate.discardId, 2);
    EXPECT_TRUE(delegate.probeDestroyed);
    EXPECT_TRUE(fx::EffectRegistry::Instance().running().empty());
    EXPECT_TRUE(fx::EffectRegistry::Instance().pending().empty());
    IFlashSprite* parent = delegate.parent;
    IFlashSprite* child = delegate.child;
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getRefCount(), 1);
    parent->removeChild(child);
    EXPECT_EQ(child->release(), 0);
    EXPECT_EQ(parent->release(), 0);
}

}  // namespace
