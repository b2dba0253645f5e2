// The frame's timing rules: frames per second counted once a second, the time step
// derived from the measured frame time, and the frame limiter that idles away the
// rest of each frame period (doing background completions when any job waits).
// Depends on the timer only; the application supplies the loading step and sleep.
#pragma once

#include <functional>

#include "Core/Timer.h"

namespace Core {

class FrameCounter {
public:
    // The main loop begins: the first second counts from zero.
    void Reset();
    // Counts one measured frame time into the per-second tally and gives the time
    // step: a hitch longer than two frames becomes one frame (except in the first
    // second, when the rate is unknown), scaled by the time factor; a negative step
    // becomes 0.001 s.
    float Step(float measured, float timeScale);
    void CountFrame() { ++_frameCount; }

    int FramesPerSecond() const { return _framesPerSecond; }
    int FrameCount() const { return _frameCount; }

private:
    int _framesPerSecond = 1;
    int _frameCount = 0;
    float _secondAccumulator = 0.0f;
};

struct FrameLimiterHooks {
    // True while either async queue holds a job that is not completed.
    std::function<bool()> hasPendingJob;
    // One loading step (completions, load manager, the delegate's hook).
    std::function<void()> loadingStep;
    // Sleeps the given microseconds (the application's sleeps on the frame clock).
    std::function<void(int64_t microseconds)> sleep;
};

// Idles until 1 / (60 / fpsDivisor) s have passed since the frame's work began.
// Without pending jobs the rest of the period is slept in one sleep to the
// microsecond (another only when a sleep ends early), so the pass ends within
// the sleep's wake-up delay of the deadline and never spins on the processor.
// lastFrameTime and idleTime are the application's fields: the previous frame's
// measured time and idle pass are read, the new ones stored.
void LimitFrameRate(const Timer& frameTimer, float fpsDivisor, float& lastFrameTime,
                    float& idleTime, const FrameLimiterHooks& hooks);

}  // namespace Core
