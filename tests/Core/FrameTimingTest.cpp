// Frame timing on a hand-driven clock: the timer, the time-step rules, the time
// factor and the frame limiter.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Core/FrameRate.h"
#include "Core/TimeFactor.h"
#include "Core/Timer.h"
#include "Platform/Clock.h"

namespace {

// A counter in microseconds that moves only when a test moves it.
class ManualClock {
public:
    ManualClock() {
        Core::Timer::SetCounterSource([this] { return now_; }, 1000000);
    }
    ~ManualClock() { Core::Timer::SetCounterSource(nullptr, 0); }
    void Advance(double seconds) { now_ += static_cast<int64_t>(seconds * 1e6 + 0.5); }
    void Set(int64_t ticks) { now_ = ticks; }

private:
    int64_t now_ = 5000000;
};

TEST(Timer, ElapsedLeavesOutPausedTimeAndRestartClearsIt) {
    ManualClock clock;
    Core::Timer timer;
    timer.Restart();
    clock.Advance(0.25);
    timer.Pause();
    clock.Advance(10.0);
    timer.Resume();
    clock.Advance(0.25);
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.5f);
    timer.Restart();
    clock.Advance(0.125);
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.125f);
}

TEST(Timer, CounterThatStandsStillOrRunsBackGivesOneHundredthAndPinsTheThread) {
    ManualClock clock;
    Core::Timer timer;
    timer.Restart();
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.01f);
    // Pinning is checked on a thread of its own, so the test runner stays free.
    int processorsAfter = -1;
    std::thread worker([&] {
        clock.Advance(-1.0);
        EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.01f);
        processorsAfter = Platform::CurrentThreadProcessorCount();
    });
    worker.join();
    EXPECT_EQ(processorsAfter, 1);
}

// The timer reads the monotonic clock in seconds: what it measures lies between
// what the standard clock measures inside and around the same interval.
TEST(Timer, RealClockMovesForwardInSeconds) {
    using Steady = std::chrono::steady_clock;
    Core::Timer::InitFrequency();
    Core::Timer timer;
    const Steady::time_point outerStart = Steady::now();
    timer.Restart();
    const Steady::time_point innerStart = Steady::now();
    const int64_t before = Core::Timer::ReadCounter();
    Platform::SleepMilliseconds(5);
    EXPECT_GT(Core::Timer::ReadCounter(), before);
    const Steady::time_point innerEnd = Steady::now();
    const float elapsed = timer.GetElapsed();
    const Steady::time_point outerEnd = Steady::now();
    const auto seconds = [](Steady::duration d) {
        return std::chrono::duration<double>(d).count();
    };
    // Within the float's rounding of the seconds.
    EXPECT_GE(elapsed, seconds(innerEnd - innerStart) * 0.999);
    EXPECT_LE(elapsed, seconds(outerEnd - outerStart) * 1.001);
}

TEST(TimeFactor, ScaleIsOne) {
    EXPECT_FLOAT_EQ(TimeFactor().GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(TimeFactor::Instance().GetScale(), 1.0f);
}

// A frame counter that has measured `fps` frames in its last whole second.
Core::FrameCounter CounterAt(int fps) {
    Core::FrameCounter counter;
    counter.Reset();
    for (int i = 0; i < fps; ++i) {
        counter.Step(0.999f / static_cast<float>(fps), 1.0f);
        counter.CountFrame();
    }
    counter.Step(0.002f, 1.0f);  // completes the second
    return counter;
}

TEST(FrameCounter, TimeStepTable) {
    struct Case {
        const char* name;
        int measuredFps;  // 0: still in the first second
        float measured;
        float scale;
        float step;
    };
    const Case cases[] = {
        {"first second keeps a long hitch", 0, 0.5f, 1.0f, 0.5f},
        {"long step becomes one frame", 60, 0.05f, 1.0f, 1.0f / 60.0f},
        {"step up to two frames is kept", 60, 0.03f, 1.0f, 0.03f},
        {"exactly two frames is kept", 50, 0.04f, 1.0f, 0.04f},
        {"time factor scales the step", 60, 0.01f, 3.0f, 0.03f},
        {"time factor scales a clipped step", 30, 0.1f, 0.5f, 1.0f / 60.0f},
        {"negative step becomes a millisecond", 60, 0.01f, -1.0f, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::FrameCounter counter = CounterAt(c.measuredFps);
        if (c.measuredFps == 0) {
            counter.Reset();
        }
        EXPECT_EQ(counter.FramesPerSecond(), c.measuredFps);
        EXPECT_FLOAT_EQ(counter.Step(c.measured, c.scale), c.step);
    }
}

TEST(FrameCounter, FramesPerSecondIsRecountedOnceASecond) {
    Core::FrameCounter counter;
    EXPECT_EQ(counter.FramesPerSecond(), 1);  // before the loop begins
    counter.Reset();
    // 1/32 s frames add up exactly.
    for (int i = 0; i < 20; ++i) {
        counter.Step(0.03125f, 1.0f);
        counter.CountFrame();
    }
    EXPECT_EQ(counter.FramesPerSecond(), 0);
    for (int i = 0; i < 12; ++i) {
        counter.Step(0.03125f, 1.0f);
        counter.CountFrame();
    }
    // The 32nd frame's time completed the second before it was counted.
    EXPECT_EQ(counter.FramesPerSecond(), 31);
    EXPECT_EQ(counter.FrameCount(), 1);
}

struct LimiterRun {
    std::vector<int64_t> sleeps;
    int loadingSteps = 0;
};

TEST(FrameLimiter, WithAJobPendingOnlyInQueueZeroItRunsLoadingStepsAndNeverSleeps) {
    ManualClock clock;
    Core::Timer timer;
    timer.Restart();
    clock.Advance(0.004);  // this frame's work so far
    LimiterRun run;
    Core::FrameLimiterHooks hooks;
    // A queue-0 job that is never completed by a loading step: still pending.
    hooks.hasPendingJob = [] { return true; };
    hooks.loadingStep = [&] {
        ++run.loadingSteps;
        clock.Advance(0.001);
    };
    hooks.sleep = [&](int64_t microseconds) { run.sleeps.push_back(microseconds); };
    float lastFrameTime = 0.010f;
    float idleTime = 0.0f;
    Core::LimitFrameRate(timer, 1.0f, lastFrameTime, idleTime, hooks);
    EXPECT_TRUE(run.sleeps.empty());
    // Waits 1/60 - 0.010 s = 6.67 ms in 1 ms steps.
    EXPECT_EQ(run.loadingSteps, 7);
    EXPECT_NEAR(idleTime, 0.007f, 1e-5f);
    EXPECT_FLOAT_EQ(lastFrameTime, 0.004f);
}

TEST(FrameLimiter, WithoutJobsItSleepsTheRestOfThePeriod) {
    ManualClock clock;
    Core::Timer timer;
    timer.Restart();
    clock.Advance(0.002);
    LimiterRun run;
    Core::FrameLimiterHooks hooks;
    hooks.hasPendingJob = [] { return false; };
    hooks.loadingStep = [&] { ++run.loadingSteps; };
    hooks.sleep = [&](int64_t microseconds) {
        run.sleeps.push_back(microseconds);
        clock.Advance(microseconds / 1e6 + 0.0002);  // a sleep overshoots a little
    };
    // The previous frame: 0.020 s measured of which 0.012 s idle, so 8 ms of work.
    float lastFrameTime = 0.020f;
    float idleTime = 0.012f;
    Core::LimitFrameRate(timer, 2.0f, lastFrameTime, idleTime, hooks);  // 30 fps
    EXPECT_EQ(run.loadingSteps, 0);
    // 1/30 - 0.008 = 25.333 ms, slept in one piece to the microsecond (rounded up).
    ASSERT_EQ(run.sleeps.size(), 1u);
    EXPECT_NEAR(double(run.sleeps[0]), 25334.0, 1.0);
    EXPECT_NEAR(idleTime, 0.025534f, 2e-6f);
}

// The application's limiter sleeps through the timer, on the clock the counter
// source gives: every call is a real sleep (none a bare yield), and a sleep that
// ends early is followed by one for the rest, until the deadline has passed.
TEST(FrameLimiter, SleepsOnTheCounterSourceToTheDeadlineWithoutYielding) {
    int64_t now = 7000000;  // microseconds
    std::vector<int64_t> sleeps;
    int64_t wokenEarlyBy = 0;
    Core::Timer::SetCounterSource([&now] { return now; }, 1000000,
                                  [&](int64_t microseconds) {
                                      sleeps.push_back(microseconds);
                                      // Sleeps over 2 ms may be cut short by a
                                      // signal; shorter ones overshoot by 40 us.
                                      now += microseconds > 2000 ? microseconds - wokenEarlyBy
                                                                 : microseconds + 40;
                                  });
    struct RestoreClock {
        ~RestoreClock() { Core::Timer::SetCounterSource(nullptr, 0); }
    } restoreClock;
    Core::FrameLimiterHooks hooks;
    hooks.hasPendingJob = [] { return false; };
    hooks.loadingStep = [] {};
    hooks.sleep = Core::Timer::SleepMicroseconds;
    const struct {
        int64_t wokenEarlyBy;
        size_t sleeps;
    } cases[] = {{0, 1}, {1000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wokenEarlyBy);
        wokenEarlyBy = c.wokenEarlyBy;
        sleeps.clear();
        Core::Timer timer;
        timer.Restart();
        now += 3000;                   // this frame's work so far
        float lastFrameTime = 0.005f;  // the previous frame: 5 ms of work, no idle pass
        float idleTime = 0.0f;
        Core::LimitFrameRate(timer, 1.0f, lastFrameTime, idleTime, hooks);
        ASSERT_EQ(sleeps.size(), c.sleeps);
        for (int64_t microseconds : sleeps) {
            EXPECT_GT(microseconds, 0);
        }
        // 1/60 - 0.005 s = 11.667 ms: the pass ends at the deadline or just after it.
        EXPECT_GE(idleTime, 0.011666f);
        EXPECT_LT(idleTime, 0.01175f);
        EXPECT_FLOAT_EQ(lastFrameTime, 0.003f);
    }
}

TEST(FrameLimiter, WorkLongerThanThePeriodDoesNotWait) {
    ManualClock clock;
    Core::Timer timer;
    timer.Restart();
    int calls = 0;
    Core::FrameLimiterHooks hooks;
    hooks.hasPendingJob = [&] { return ++calls, false; };
    hooks.loadingStep = [&] { ++calls; };
    hooks.sleep = [&](int64_t) { ++calls; };
    for (float work : {0.02f, 0.0f}) {
        float lastFrameTime = work;
        float idleTime = 0.0f;
        Core::LimitFrameRate(timer, 1.0f, lastFrameTime, idleTime, hooks);
        EXPECT_EQ(idleTime, 0.0f);
        EXPECT_EQ(lastFrameTime, work);
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
