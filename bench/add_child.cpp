// A container taking a child: the cost of addChild (with its checks: null, cycles,
// the list's depth) in an ordinary tree.
//
// BM_AddChild/0: an empty sprite added to a sprite eight levels below the root
//   that already holds 16 children, and removed again (removeChild sends
//   "removed"), per pair.
// BM_AddChild/1: the same with a subtree of 73 sprites (one with 8 children of 8
//   children each) in place of the empty sprite: the depth check walks it.
// BM_InstanceSubtree: a copy of that subtree made from it (createInstance), as
//   instances of library symbols are made before they are added: the scale of
//   what attaching a subtree follows.
#include <benchmark/benchmark.h>

#include <vector>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"

namespace {

IFlashSprite* NewBenchSprite() {
    return CreateStandAloneObject<CPrototype<FlashSprite>>();
}

// A sprite with fanOut children, each with fanOut children, and so on for levels
// below it.
IFlashSprite* NewBenchSubtree(int levels, int fanOut) {
    IFlashSprite* top = NewBenchSprite();
    for (int i = 0; levels > 0 && i < fanOut; ++i) {
        IFlashSprite* child = NewBenchSubtree(levels - 1, fanOut);
        top->addChild(child);
        child->release();  // the collector's count and the parent's marking keep it
    }
    return top;
}

void BM_AddChild(benchmark::State& state) {
    std::vector<IFlashSprite*> made{NewBenchSprite()};
    for (int level = 1; level < 8; ++level) {
        made.push_back(NewBenchSprite());
        made[made.size() - 2]->addChild(made.back());
    }
    IFlashSprite* parent = made.back();
    for (int i = 0; i < 16; ++i) {
        made.push_back(NewBenchSprite());
        parent->addChild(made.back());
    }
    IFlashSprite* child = state.range(0) == 0 ? NewBenchSprite() : NewBenchSubtree(2, 8);
    made.push_back(child);
    for (auto _ : state) {
        parent->addChild(child);
        parent->removeChild(child);
    }
    for (IFlashSprite* sprite : made) {
        sprite->release();
    }
    FlashMarkSweep::shutdown();
}

BENCHMARK(BM_AddChild)->Arg(0)->Arg(1);

void BM_InstanceSubtree(benchmark::State& state) {
    IFlashSprite* source = NewBenchSubtree(2, 8);
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->asPrototype()->createInstance());
        if (++made == 1000) {
            state.PauseTiming();
            FlashMarkSweep::collect();  // the copies are the collector's alone
            made = 0;
            state.ResumeTiming();
        }
    }
    source->release();
    FlashMarkSweep::shutdown();
}

BENCHMARK(BM_InstanceSubtree);

}  // namespace
