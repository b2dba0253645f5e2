// Runs an engine path and its minimal reference alternately in one process and
// reports both times and their ratio, so that load on the machine hits both alike.
// Times are wall time, or with Clock::ThreadCpu the calling thread's CPU time: the
// CPU side of a drawing path, without the software GL's worker threads and without
// the time the thread sleeps waiting for them.
//
// Each benchmark iteration runs the engine path once and the reference once, each
// timed on its own (setup work outside the two calls is not timed). The counters:
// engine_ns and reference_ns per item (medians over the iterations), and ratio =
// engine / reference. The benchmark's own time is the engine's (manual time).
// Depends on Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchside {

enum class Clock { Wall, ThreadCpu };

class SideBySide {
public:
    SideBySide(benchmark::State& state, double itemsPerCall, Clock clock = Clock::Wall)
        : _state(state), _items(itemsPerCall), _clock(clock) {}

    // Times one call of fn in nanoseconds of wall time.
    template <typename Fn>
    static double Time(Fn&& fn) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

    // Times one call of fn in nanoseconds of this thread's CPU time.
    template <typename Fn>
    static double ThreadCpuTime(Fn&& fn) {
        timespec a, b;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        fn();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        return double(b.tv_sec - a.tv_sec) * 1e9 + double(b.tv_nsec - a.tv_nsec);
    }

    template <typename Fn>
    double Measure(Fn&& fn) const {
        return _clock == Clock::Wall ? Time(fn) : ThreadCpuTime(fn);
    }

    template <typename Fn>
    void Engine(Fn&& fn) {
        AddEngine(Measure(fn));
    }

    template <typename Fn>
    void Reference(Fn&& fn) {
        AddReference(Measure(fn));
    }

    // Times measured by the caller, in nanoseconds per call.
    void AddEngine(double ns) {
        _engine.push_back(ns);
        _state.SetIterationTime(ns * 1e-9);
    }
    void AddReference(double ns) { _reference.push_back(ns); }

    // Publishes the medians and the ratio; call after the loop.
    void Report() {
        const double e = Median(_engine) / _items;
        const double r = Median(_reference) / _items;
        _state.counters["engine_ns"] = e;
        _state.counters["reference_ns"] = r;
        _state.counters["ratio"] = r > 0.0 ? e / r : 0.0;
    }

    static double Median(std::vector<double> v) {
        if (v.empty()) {
            return 0.0;
        }
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

private:
    benchmark::State& _state;
    double _items;
    Clock _clock;
    std::vector<double> _engine;
    std::vector<double> _reference;
};

}  // namespace benchside
