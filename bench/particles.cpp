// Cost per particle of one frame of a particle system with 10,000 living particles:
// the simulation step, the quad building that feeds the sprite batch, and both.
//
// The system is a rect emitter whose particles live far longer than the run, so
// every particle is alive and born; its x, y, size, angle and alpha curves have three
// keys with ranges (per-particle splines of three keys), the colour curves are flat.
// BM_BuildQuads and BM_UpdateAndBuildQuads put the quads into a reused vector;
// BM_UpdateAndBatch queues them into a real sprite batch on the render device bound
// to a headless pbuffer, the batch's End (the GL draw) kept out of the timing.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Core/Resource.h"
#include "Particles/ParticleSystem.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Utils/Math.h"

namespace {

const int kParticles = 10000;

std::vector<ParticleParam::Key> ThreeKeys(float a, float b, float c, float spread) {
    std::vector<ParticleParam::Key> keys(3);
    const float times[3] = {0.0f, 0.5f, 1.0f};
    const float values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        keys[i].time = times[i];
        keys[i].valueLower = values[i];
        keys[i].valueUpper = values[i] + spread;
    }
    return keys;
}

ParticleSystemPtr MakeSystem() {
    math::SetRandomSeed(1);
    ParticleSystemPtr sys(new ParticleSystem);
    sys->particleCount = kParticles;
    sys->emitterType = EmitterType::Rect;
    sys->shapeWidth = 400.0f;
    sys->shapeHeight = 300.0f;
    sys->life = 1.0e6f;
    sys->curves[PARAM_X].keys = ThreeKeys(0.0f, 50.0f, 100.0f, 20.0f);
    sys->curves[PARAM_Y].keys = ThreeKeys(0.0f, 80.0f, 40.0f, 20.0f);
    sys->curves[PARAM_SIZE].keys = ThreeKeys(4.0f, 8.0f, 2.0f, 2.0f);
    sys->curves[PARAM_ANGLE].keys = ThreeKeys(0.0f, 180.0f, 360.0f, 30.0f);
    sys->curves[PARAM_ALPHA].keys = ThreeKeys(255.0f, 200.0f, 0.0f, 10.0f);
    for (int c : {PARAM_RED, PARAM_GREEN, PARAM_BLUE}) {
        sys->curves[c].keys = ThreeKeys(255.0f, 255.0f, 255.0f, 0.0f);
        sys->curves[c].keys.resize(2);
        sys->curves[c].keys[1].time = 1.0f;
    }
    sys->Reset();
    sys->Update(1.0f);  // everyone born, a thousandth of a millionth through life
    return sys;
}

void BuildInto(ParticleSystem& sys, std::vector<ParticleQuad>& quads) {
    quads.clear();
    sys.BuildQuads(
        256.0f, 256.0f, Color(), 1.0f, [](FRect&, FRect&) {},
        [&](const ParticleQuad& q) { quads.push_back(q); });
}

void SetPerParticle(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(kParticles), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_Update(benchmark::State& state) {
    ParticleSystemPtr sys = MakeSystem();
    for (auto _ : state) {
        sys->Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(sys->GetParticles().data());
    }
    SetPerParticle(state);
}

void BM_BuildQuads(benchmark::State& state) {
    ParticleSystemPtr sys = MakeSystem();
    std::vector<ParticleQuad> quads;
    quads.reserve(kParticles);
    for (auto _ : state) {
        BuildInto(*sys, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    SetPerParticle(state);
}

void BM_UpdateAndBuildQuads(benchmark::State& state) {
    ParticleSystemPtr sys = MakeSystem();
    std::vector<ParticleQuad> quads;
    quads.reserve(kParticles);
    for (auto _ : state) {
        sys->Update(1.0f / 60.0f);
        BuildInto(*sys, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    SetPerParticle(state);
}

Render::RenderDeviceGLES2& Device() {
    return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
}

// The device is bound once for the whole run: the batch's shared buffers belong to
// the context they were made in.
Render::Texture* SharedTexture() {
    static Render::Texture* texture = [] {
        Device().BindHeadlessGL(256, 256);
        Render::Texture* t = new Render::Texture(16, 16, 255);
        intrusive_ptr_add_ref(t);
        t->BeginUse(ResourceLoadMode::Sync);
        return t;
    }();
    return texture;
}

void BM_UpdateAndBatch(benchmark::State& state) {
    ParticleSystemPtr sys = MakeSystem();
    sys->texture = SharedTexture();
    Render::SpriteBatch batch;
    for (auto _ : state) {
        state.PauseTiming();
        Device().BeginScene();
        Device().SetScreenProjection();
        batch.Begin(Render::SpriteSortMode::InOrder);
        state.ResumeTiming();
        sys->Update(1.0f / 60.0f);
        sys->Draw(&batch);
        state.PauseTiming();
        batch.End();
        glFinish();
        state.ResumeTiming();
    }
    SetPerParticle(state);
}

}  // namespace

BENCHMARK(BM_UpdateAndBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndBuildQuads)->Unit(benchmark::kMicrosecond);
