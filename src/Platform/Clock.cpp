// CLOCK_MONOTONIC, nanosleep and the scheduler's affinity masks.
#include "Platform/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace Platform {

// Nanoseconds since an unspecified fixed start. For example, 2 seconds and 500 nanoseconds give
// 2000000500. The 64-bit multiply comes first so that tv_sec does not overflow.
int64_t ReadMonotonicCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Ticks per second of ReadMonotonicCounter, whose ticks are nanoseconds.
int64_t MonotonicCounterFrequency() {
    return 1000000000;
}

void SleepMilliseconds(int milliseconds) {
    // Widened to 64 bits before the multiply, so large millisecond counts cannot overflow int.
    SleepMicroseconds(int64_t{milliseconds} * 1000);
}

void SleepMicroseconds(int64_t microseconds) {
    // Zero or negative waits only yield the processor to other threads.
    if (microseconds <= 0) {
        sched_yield();
        return;
    }
    // Split into seconds and nanoseconds. For example, 1500000 microseconds become 1 s and
    // 500000000 ns.
    timespec wait{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    // A signal cuts the sleep short; the rest is slept.
    while (nanosleep(&wait, &wait) != 0) {
    }
}

// Pins the thread to the choice-th processor of the process's affinity set, counted modulo the set
// size. For example, with the set {0, 2, 5} and choice 4, wanted is 1 and the thread goes to
// processor 2.
PinResult PinCurrentThreadToProcessor(unsigned choice) {
    cpu_set_t processSet;
    CPU_ZERO(&processSet);
    if (sched_getaffinity(0, sizeof(processSet), &processSet) != 0) {
        return PinResult::QueryFailed;
    }
    const int count = CPU_COUNT(&processSet);
    if (count <= 0) {
        return PinResult::QueryFailed;
    }
    if (count == 1) {
        return PinResult::SingleProcessor;
    }
    unsigned wanted = choice % static_cast<unsigned>(count);
    cpu_set_t threadSet;
    CPU_ZERO(&threadSet);
    // Walks the set bits in ascending order, counting wanted down to the chosen one.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &processSet)) {
            if (wanted == 0) {
                CPU_SET(cpu, &threadSet);
                break;
            }
            --wanted;
        }
    }
    if (pthread_setaffinity_np(pthread_self(), sizeof(threadSet), &threadSet) != 0) {
        return PinResult::SetFailed;
    }
    return PinResult::Pinned;
}

// Returns 0 when the thread's mask cannot be read.
int CurrentThreadProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) {
        return 0;
    }
    return CPU_COUNT(&set);
}

}  // namespace Platform
