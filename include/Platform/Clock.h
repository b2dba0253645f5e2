// The monotonic clock, sleeping and processor affinity on POSIX: the services that
// frame timing needs from the operating system.
#pragma once

#include <cstdint>

namespace Platform {

// Counter ticks of a clock that never jumps (CLOCK_MONOTONIC), in nanoseconds.
int64_t ReadMonotonicCounter();
// Ticks per second of ReadMonotonicCounter.
int64_t MonotonicCounterFrequency();

// Sleeps for the given milliseconds; 0 only yields the processor.
void SleepMilliseconds(int milliseconds);
// Sleeps for the given microseconds; 0 or less only yields the processor.
void SleepMicroseconds(int64_t microseconds);

// Outcome of pinning the calling thread to one processor.
enum class PinResult {
    Pinned,           // the thread now runs on one processor of the process's set
    SingleProcessor,  // the process may run on one processor only: nothing to do
    QueryFailed,      // the process's processor set could not be read
    SetFailed,        // the thread's processor set could not be changed
};

// Pins the calling thread to the `choice`-th processor (counted from 0, modulo the
// number) of the processors the process may run on.
PinResult PinCurrentThreadToProcessor(unsigned choice);

// The number of processors the calling thread may run on (0 when unknown).
int CurrentThreadProcessorCount();

}  // namespace Platform
