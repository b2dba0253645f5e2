// The frame timer: seconds elapsed since the last restart, without the time spent
// paused, read from the monotonic performance counter.
// Depends on the platform clock and the checks.
#pragma once

#include <cstdint>
#include <functional>

namespace Core {

class Timer {
public:
    Timer() = default;

    void Restart();
    // Seconds since the last restart minus the paused time. A counter that stood
    // still or ran backwards gives 0.01 s and pins the calling thread to one
    // processor, whose counter cannot disagree with itself.
    float GetElapsed() const;
    // Blocking work between Pause and Resume does not count as elapsed time.
    void Pause();
    void Resume();

    // Reads the counter's frequency into the seconds per tick shared by all timers.
    static void InitFrequency();
    static int64_t ReadCounter();
    static void PinThreadToOneCore();

    // Replaces the counter and its frequency (ticks per second), and the sleep that
    // goes with it, so that tests move time by hand: a sleeper that advances the
    // counter lets a frame loop idle in time the test controls. An empty reader
    // restores the monotonic clock; an empty sleeper sleeps for real.
    static void SetCounterSource(std::function<int64_t()> reader, int64_t frequency,
                                 std::function<void(int64_t microseconds)> sleeper = nullptr);
    // Sleep for the given time on the clock the counter reads; 0 yields the
    // processor.
    static void Sleep(int milliseconds);
    static void SleepMicroseconds(int64_t microseconds);

private:
    int64_t _start = 0;
    int64_t _pausedTicks = 0;
    int64_t _pauseStart = 0;
};

}  // namespace Core
