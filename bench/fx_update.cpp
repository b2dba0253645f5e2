// The frame step of the running fx trees.
//
// BM_UpdateEffectsVsLoop: fx::UpdateEffects over N running timed effects, each
//   writing a linear tween of its own float (a fake property), beside a plain loop
//   that keeps the same remaining times and writes the same values; prints both in
//   nanoseconds per tree per frame and their ratio (bench/SideBySide.h).
#include <benchmark/benchmark.h>

#include <vector>

#include "Flash/fx/EffectRegistry.h"
#include "SideBySide.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
// Long enough that no tree ends during the run.
constexpr float kDuration = 1000.0f;

// Writes a value between from and to into one float.
class LinearFakeProperty : public fx::FlashFXEffectCombinator {
public:
    LinearFakeProperty(float* target, float from, float to)
        : _target(target), _from(from), _to(to) {}
    void apply(float t) override { *_target = _from + (_to - _from) * t; }

private:
    float* _target;
    float _from;
    float _to;
};

void BM_UpdateEffectsVsLoop(benchmark::State& state) {
    const int trees = static_cast<int>(state.range(0));
    std::vector<float> engineValues(trees, 0.0f);
    std::vector<float> loopValues(trees, 0.0f);
    std::vector<float> loopRemaining(trees, kDuration);
    fx::ReleaseAllEffects();
    for (int i = 0; i < trees; ++i) {
        FX(fx::FXPtr(new fx::FlashFXEffectorLocal(
            fx::FXEffectPtr(new LinearFakeProperty(&engineValues[i], 0.0f, static_cast<float>(i))),
            kDuration)));
    }
    // Into the running list.
    fx::UpdateEffects(0.0f);

    benchside::SideBySide side(state, trees);
    for (auto _ : state) {
        side.Engine([&] { fx::UpdateEffects(kFrameStep); });
        side.Reference([&] {
            for (int i = 0; i < trees; ++i) {
                float dt = kFrameStep;
                const float used = dt > loopRemaining[i] ? loopRemaining[i] : dt;
                dt -= used;
                loopRemaining[i] -= used;
                const float t = 1.0f - loopRemaining[i] / kDuration;
                loopValues[i] = static_cast<float>(i) * t;
            }
            benchmark::DoNotOptimize(loopValues.data());
        });
    }
    side.Report();
    fx::ReleaseAllEffects();
}
BENCHMARK(BM_UpdateEffectsVsLoop)
    ->ArgNames({"trees"})
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
