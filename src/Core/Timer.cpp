// The frame timer on the platform's monotonic counter.
#include "Core/Timer.h"

#include <atomic>
#include <cstdlib>

#include "Platform/Clock.h"
#include "Utils/Checks.h"

namespace Core {

namespace {

// When a reader is set, ticks and frequency come from it instead of the platform counter. A set
// sleeper likewise replaces the platform sleep.
struct CounterSource {
    std::function<int64_t()> reader;
    int64_t frequency = 0;
    std::function<void(int64_t)> sleeper;
};

CounterSource& Source() {
    static CounterSource source;
    return source;
}

// Written by the main thread every frame, read by timers on any thread.
std::atomic<float> secondsPerTick{1.0f / 1000000000.0f};

}  // namespace

// The tick rate is recomputed at once: a frequency of 1000 gives 0.001 seconds per tick.
void Timer::SetCounterSource(std::function<int64_t()> reader, int64_t frequency,
                             std::function<void(int64_t)> sleeper) {
    Source().reader = std::move(reader);
    Source().frequency = frequency;
    Source().sleeper = std::move(sleeper);
    InitFrequency();
}

void Timer::Sleep(int milliseconds) {
    // The value is widened to 64 bits before multiplying, so large millisecond counts cannot
    // overflow int.
    SleepMicroseconds(int64_t{milliseconds} * 1000);
}

void Timer::SleepMicroseconds(int64_t microseconds) {
    const CounterSource& source = Source();
    if (source.sleeper) {
        source.sleeper(microseconds);
    } else {
        Platform::SleepMicroseconds(microseconds);
    }
}

int64_t Timer::ReadCounter() {
    const CounterSource& source = Source();
    return source.reader ? source.reader() : Platform::ReadMonotonicCounter();
}

void Timer::InitFrequency() {
    const CounterSource& source = Source();
    const int64_t frequency =
        source.reader ? source.frequency : Platform::MonotonicCounterFrequency();
    // A frequency of zero or less fails the check and leaves the previous seconds per tick in
    // place.
    Assert(frequency > 0);
    if (frequency > 0) {
        secondsPerTick = 1.0f / static_cast<float>(frequency);
    }
}

void Timer::Restart() {
    _start = ReadCounter();
    _pausedTicks = 0;
}

void Timer::Pause() {
    _pauseStart = ReadCounter();
}

// Adds the ticks since Pause to the paused total, which GetElapsed then leaves out.
void Timer::Resume() {
    _pausedTicks += ReadCounter() - _pauseStart;
}

// Takes the ticks since Restart, minus paused ticks, times seconds per tick, computed in double.
// For example, 3,000,000 ticks at one nanosecond each give 0.003 seconds.
float Timer::GetElapsed() const {
    const int64_t ticks = ReadCounter() - (_start + _pausedTicks);
    const float seconds =
        static_cast<float>(static_cast<double>(ticks) * static_cast<double>(secondsPerTick.load()));
    // A reading of zero or less pins the thread to one processor and returns 0.01 seconds, so
    // callers never get a non-positive time.
    if (seconds <= 0.0f) {
        PinThreadToOneCore();
        return 0.01f;
    }
    return seconds;
}

void Timer::PinThreadToOneCore() {
    // The processor is picked with rand(). A successful pin and a single-processor system report
    // nothing. Each failure result is reported as an assertion message.
    switch (Platform::PinCurrentThreadToProcessor(static_cast<unsigned>(std::rand()))) {
        case Platform::PinResult::Pinned:
        case Platform::PinResult::SingleProcessor:
            break;
        case Platform::PinResult::QueryFailed:
            ReportError("Assersion failed", "result != 0", __FILE__, __LINE__);
            break;
        case Platform::PinResult::SetFailed:
            ReportError("Assersion failed", "oldThreadAffinityMask != 0", __FILE__, __LINE__);
            break;
    }
}

}  // namespace Core
