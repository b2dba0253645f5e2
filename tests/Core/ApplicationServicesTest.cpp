// The application services: what each service does without an application, and an
// application serving the layers below it from construction to destruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "Core/Application.h"
#include "Core/ApplicationServices.h"
#include "Core/EngineAppDelegate.h"
#include "Core/InputState.h"
#include "Core/Timer.h"

namespace {

// A counter in microseconds that moves only when the test moves it.
class ServicesTestClock {
public:
    ServicesTestClock() {
        Core::Timer::SetCounterSource([this] { return now_; }, 1000000);
    }
    ~ServicesTestClock() { Core::Timer::SetCounterSource(nullptr, 0); }
    void Advance(double seconds) { now_ += static_cast<int64_t>(seconds * 1e6 + 0.5); }

private:
    int64_t now_ = 5000000;
};

class LoadingStepDelegate : public Core::EngineAppDelegate {
public:
    void OnLoadingStep() override { ++loadingSteps; }
    int loadingSteps = 0;
};

class PausedPressCounter : public Core::InputReceiver {
public:
    void MouseDown(const IPoint&) override { ++downs; }
    void MouseUp(const IPoint&) override {}
    void MouseMove(const IPoint&) override {}
    void MouseWheel(int) override {}
    void KeyPress(int) override {}
    void MouseCancel() override {}
    void Deactivate() override {}
    int downs = 0;
};

TEST(ApplicationServices, WithoutAnApplicationEachServiceFallsBack) {
    ASSERT_EQ(Core::GetApplicationServices(), nullptr);

    // The loading step runs the caller's fallback, and nothing when none is given.
    int fallbacks = 0;
    Core::LoadingStep([&] { ++fallbacks; });
    Core::LoadingStep();
    EXPECT_EQ(fallbacks, 1);

    // A posted task runs at once, on the posting thread.
    std::thread::id ranOn;
    std::thread poster(
        [&] { Core::PostToMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    const std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(ranOn, posterId);

    EXPECT_FALSE(Core::IsApplicationPaused());
}

TEST(ApplicationServices, AnApplicationServesFromConstructionToDestruction) {
    ServicesTestClock clock;
    LoadingStepDelegate delegate;
    Core::appDelegate = &delegate;
    {
        Core::ApplicationBase app;
        EXPECT_EQ(Core::GetApplicationServices(), &app);

        // The application's own loading step runs, not the fallback.
        int fallbacks = 0;
        Core::LoadingStep([&] { ++fallbacks; });
        EXPECT_EQ(fallbacks, 0);
        EXPECT_EQ(delegate.loadingSteps, 1);

        // A task posted from another thread waits for the main-thread tasks.
        bool ran = false;
        std::thread poster([&] { Core::PostToMainThread([&] { ran = true; }); });
        poster.join();
        EXPECT_FALSE(ran);
        app.RunMainThreadTasks();
        EXPECT_TRUE(ran);

        // The pause flag is the application's; input asks it.
        InputState input;
        PausedPressCounter receiver;
        input.SetReceiver(&receiver);
        app.SetPaused(true);
        EXPECT_TRUE(Core::IsApplicationPaused());
        input.LeftDown();
        EXPECT_EQ(receiver.downs, 0);
        app.SetPaused(false);
        EXPECT_FALSE(Core::IsApplicationPaused());
        input.LeftDown();
        EXPECT_EQ(receiver.downs, 1);

        // Time inside the guard is no frame time.
        app.GetFrameTimer().Restart();
        clock.Advance(0.25);
        {
            Core::FrameTimerPause pause;
            clock.Advance(3.0);
        }
        clock.Advance(0.25);
        EXPECT_FLOAT_EQ(app.GetFrameTimer().GetElapsed(), 0.5f);
    }
    EXPECT_EQ(Core::GetApplicationServices(), nullptr);
    Core::appDelegate = nullptr;

    // Gone with the application: the fallbacks apply again.
    int fallbacks = 0;
    Core::LoadingStep([&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(delegate.loadingSteps, 1);
}

}  // namespace
