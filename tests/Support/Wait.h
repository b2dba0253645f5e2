// Waiting in tests for what another thread or process does: poll until the
// condition holds or a generous deadline passes. A busy machine can only make such
// a wait longer, never turn the test red.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// How long a test waits for something that normally takes a moment.
constexpr double kPatienceSeconds = 30.0;

class Deadline {
public:
    explicit Deadline(double seconds = kPatienceSeconds)
        : end_(std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds))) {}
    bool Passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
    std::chrono::steady_clock::time_point end_;
};

// Calls condition until it gives true (then true) or the deadline passes (then
// false), pausing between calls (shorter pauses for tests that wait many times).
template <typename Condition>
bool WaitUntil(Condition condition, double seconds = kPatienceSeconds,
               std::chrono::microseconds pause = std::chrono::milliseconds(2)) {
    const Deadline deadline(seconds);
    while (!condition()) {
        if (deadline.Passed()) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace testsupport
