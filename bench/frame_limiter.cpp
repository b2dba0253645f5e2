// The frame limiter's idle pass beside a minimal one, in alternate frames of one
// loop: the engine's Core::LimitFrameRate as the application calls it (sleeping
// through the frame timer's sleep), and a single absolute-deadline
// clock_nanosleep to the end of the period.
//
// Every frame does 4 ms of work (a spin on the clock), then idles to the end of
// the 1/60 s period. Counters per frame: the sleep calls (and the bare yields
// among them), the processor time of the idle pass in microseconds, and how far
// past the period the frame ended (median, microseconds). "cpu/ref" is the
// engine's idle processor time over the minimal loop's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Core/FrameRate.h"
#include "Core/Timer.h"

namespace {

const double kWorkSeconds = 0.004;
const double kPeriod = 1.0 / 60.0;

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Work() {
    const double end = Now(CLOCK_MONOTONIC) + kWorkSeconds;
    while (Now(CLOCK_MONOTONIC) < end) {
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct IdleStats {
    double cpuSeconds = 0.0;
    long calls = 0;
    long yields = 0;
    std::vector<double> lateness;
};

void BM_FrameLimiterIdle(benchmark::State& state) {
    Core::Timer::InitFrequency();
    Core::Timer frameTimer;
    float lastFrameTime = 0.0f;
    float idleTime = 0.0f;
    // The first frame counts as one of 4 ms work in a full period.
    float engineFrameTime = float(kPeriod);
    idleTime = float(kPeriod - kWorkSeconds);
    IdleStats engine;
    IdleStats minimal;
    Core::FrameLimiterHooks hooks;
    hooks.hasPendingJob = [] { return false; };
    hooks.loadingStep = [] {};
    hooks.sleep = [&engine](int64_t microseconds) {
        ++engine.calls;
        engine.yields += microseconds <= 0;
        Core::Timer::SleepMicroseconds(microseconds);
    };
    for (auto _ : state) {
        // The engine's frame, as the application runs it: measure and restart the
        // frame timer, work, then the limiter.
        {
            lastFrameTime = engineFrameTime;
            frameTimer.Restart();
            const double start = Now(CLOCK_MONOTONIC);
            Work();
            const double cpu = Now(CLOCK_THREAD_CPUTIME_ID);
            Core::LimitFrameRate(frameTimer, 1.0f, lastFrameTime, idleTime, hooks);
            engine.cpuSeconds += Now(CLOCK_THREAD_CPUTIME_ID) - cpu;
            engine.lateness.push_back(Now(CLOCK_MONOTONIC) - start - kPeriod);
            // What the next frame measures: this frame's work and idle pass.
            engineFrameTime = frameTimer.GetElapsed();
        }
        // The minimal frame: work, then one sleep to the deadline.
        {
            timespec begin{};
            clock_gettime(CLOCK_MONOTONIC, &begin);
            const double start = double(begin.tv_sec) + double(begin.tv_nsec) * 1e-9;
            Work();
            const double cpu = Now(CLOCK_THREAD_CPUTIME_ID);
            int64_t deadline =
                int64_t(begin.tv_sec) * 1000000000 + begin.tv_nsec + int64_t(kPeriod * 1e9);
            timespec until{time_t(deadline / 1000000000), long(deadline % 1000000000)};
            ++minimal.calls;
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
            }
            minimal.cpuSeconds += Now(CLOCK_THREAD_CPUTIME_ID) - cpu;
            minimal.lateness.push_back(Now(CLOCK_MONOTONIC) - start - kPeriod);
        }
    }
    const double frames = double(state.iterations());
    state.counters["calls"] = double(engine.calls) / frames;
    state.counters["yields"] = double(engine.yields) / frames;
    state.counters["idle_cpu_us"] = engine.cpuSeconds / frames * 1e6;
    state.counters["late_us"] = Median(engine.lateness) * 1e6;
    state.counters["ref_calls"] = double(minimal.calls) / frames;
    state.counters["ref_idle_cpu_us"] = minimal.cpuSeconds / frames * 1e6;
    state.counters["ref_late_us"] = Median(minimal.lateness) * 1e6;
    state.counters["cpu/ref"] =
        minimal.cpuSeconds > 0 ? engine.cpuSeconds / minimal.cpuSeconds : 0.0;
}
BENCHMARK(BM_FrameLimiterIdle)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
