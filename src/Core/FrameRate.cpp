// Frame timing rules and the frame limiter.
#include "Core/FrameRate.h"

#include <cmath>

namespace Core {

void FrameCounter::Reset() {
    _framesPerSecond = 0;
    _frameCount = 0;
    _secondAccumulator = 0.0f;
}

float FrameCounter::Step(float measured, float timeScale) {
    _secondAccumulator += measured;
    if (_secondAccumulator >= 1.0f) {
        _framesPerSecond = _frameCount;
        _frameCount = 0;
        _secondAccumulator -= 1.0f;
    }
    float step = measured;
    if (_framesPerSecond != 0 && measured > 2.0f / static_cast<float>(_framesPerSecond)) {
        step = 1.0f / static_cast<float>(_framesPerSecond);
    }
    step *= timeScale;
    if (step < 0.0f) {
        step = 0.001f;
    }
    return step;
}

void LimitFrameRate(const Timer& frameTimer, float fpsDivisor, float& lastFrameTime,
                    float& idleTime, const FrameLimiterHooks& hooks) {
    // The timer is not restarted here: the previous frame's time includes its idle
    // pass, which is taken out again to get the work alone.
    const float work = lastFrameTime - idleTime;
    const float rate = 60.0f / fpsDivisor;
    const float period = 1.0f / rate;
    float wait = 0.0f;
    if (work > 0.0f && rate > 0.0f && period > work) {
        wait = period - work;
    }
    idleTime = wait;
    if (!(wait > 0.0f)) {
        idleTime = 0.0f;
        return;
    }
    const float start = frameTimer.GetElapsed();
    lastFrameTime = start;
    float waited = 0.0f;
    do {
        if (!hooks.hasPendingJob()) {
            // The rest of the period to the microsecond: a whole-millisecond sleep
            // would leave the last fraction of a millisecond to be spun away in
            // yields, about a hundred of them a frame.
            const double rest = std::ceil(static_cast<double>(wait - waited) * 1e6);
            hooks.sleep(rest >= 1.0 ? static_cast<int64_t>(rest) : 1);
        } else {
            hooks.loadingStep();
        }
        waited = frameTimer.GetElapsed() - start;
    } while (wait > waited);
    idleTime = frameTimer.GetElapsed() - start;
}

}  // namespace Core
