// Cost per particle of one frame of a particle system with 10,000 living particles:
// the simulation step, the quad building that feeds the sprite batch, and both.
//
// The system is a rect emitter whose particles live 1.5 to 2.5 s, so every frame
// evaluates their curves at changing ages and about one in a hundred is born again
// (a new spawn and new splines); its x, y, size, angle and alpha curves have three
// keys with ranges (per-particle splines of three keys), the colour curves are flat.
// Before the run the system is stepped for three seconds, so ages are spread.
// BM_BuildQuads and BM_UpdateAndBuildQuads put the quads into a reused vector;
// BM_UpdateAndBatch queues them into a real sprite batch on the render device bound
// to a headless pbuffer, the batch's End (the GL draw) kept out of the timing.
// BM_UpdateAndBatchVsLoop: the same step and queueing, side by side with a minimal
// loop over plain arrays that evaluates the same five three-key curves, rotates the
// quad and writes its four vertices, with the same rebirth rate; prints both per
// particle, their ratio, and the batch's End per particle (end_ns); CPU time of
// the main thread.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Core/Resource.h"
#include "Particles/ParticleSystem.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "SideBySide.h"
#include "Spline/Hermite.h"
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
    sys->life = 2.0f;
    sys->lifeVariation = 0.5f;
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
    for (int i = 0; i < 180; ++i) {
        sys->Update(1.0f / 60.0f);
    }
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

// The minimal loop: per particle five curves of three keys (values only; the
// middle slope as the spline computes it, flat ends), a rotated quad and its four
// vertices.
struct RefParticles {
    static constexpr int kCurves = 5;
    explicit RefParticles(int n) : age(n), life(n), keys(size_t(n) * kCurves * 3), cx(n), cy(n) {
        for (int i = 0; i < n; ++i) {
            life[i] = math::RandomFloat(1.5f, 2.5f);
            age[i] = math::RandomFloat(0.0f, life[i]);
            Rebirth(i);
        }
        vertices.resize(size_t(n) * 4);
    }
    void Rebirth(int i) {
        static const float base[kCurves][3] = {
            {0, 50, 100}, {0, 80, 40}, {4, 8, 2}, {0, 3.1f, 6.3f}, {255, 200, 0}};
        for (int c = 0; c < kCurves; ++c) {
            for (int k = 0; k < 3; ++k) {
                keys[(size_t(i) * kCurves + c) * 3 + k] = base[c][k] + math::RandomFloat(0, 2);
            }
        }
        cx[i] = math::RandomFloat(-200, 200);
        cy[i] = math::RandomFloat(-150, 150);
    }
    static float Eval(const float* k, float t) {
        const float slope = k[2] - k[0];
        if (t < 0.5f) {
            return spline::Hermite(k[0], k[1], 0.0f, slope * 0.5f, t * 2);
        }
        return spline::Hermite(k[1], k[2], slope * 0.5f, 0.0f, t * 2 - 1);
    }
    void Step(float dt) {
        Render::Vertex* out = vertices.data();
        for (size_t i = 0; i < age.size(); ++i) {
            age[i] += dt;
            if (age[i] >= life[i]) {
                life[i] = math::RandomFloat(1.5f, 2.5f);
                age[i] = 0.0f;
                Rebirth(int(i));
            }
            const float t = age[i] / life[i];
            const float* k = &keys[i * kCurves * 3];
            const float x = Eval(k, t) + cx[i], y = Eval(k + 3, t) + cy[i];
            const float size = Eval(k + 6, t), angle = Eval(k + 9, t);
            const float a = Eval(k + 12, t);
            const Color color(255, 255, 255, uint8_t(a < 0 ? 0 : a > 255 ? 255 : a));
            const float c = math::Cos(angle), s = math::Sin(angle);
            const float px[4] = {-size, -size, size, size}, py[4] = {-size, size, size, -size};
            const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
            for (int j = 0; j < 4; ++j) {
                *out++ = Render::Vertex(px[j] * c - py[j] * s + x, py[j] * c + px[j] * s + y, 0.0f,
                                        color, u[j], v[j]);
            }
        }
    }
    std::vector<float> age, life, keys, cx, cy;
    std::vector<Render::Vertex> vertices;
};

void BM_UpdateAndBatchVsLoop(benchmark::State& state) {
    ParticleSystemPtr sys = MakeSystem();
    sys->texture = SharedTexture();
    RefParticles reference(kParticles);
    Render::SpriteBatch batch;
    benchside::SideBySide side(state, kParticles, benchside::Clock::ThreadCpu);
    double endNs = 0.0;
    for (auto _ : state) {
        Device().BeginScene();
        Device().SetScreenProjection();
        batch.Begin(Render::SpriteSortMode::InOrder);
        side.Engine([&] {
            sys->Update(1.0f / 60.0f);
            sys->Draw(&batch);
        });
        endNs += benchside::SideBySide::ThreadCpuTime([&] { batch.End(); });
        glFinish();
        side.Reference([&] {
            reference.Step(1.0f / 60.0f);
            benchmark::DoNotOptimize(reference.vertices.data());
        });
    }
    side.Report();
    state.counters["end_ns"] = endNs / double(state.iterations()) / kParticles;
}
BENCHMARK(BM_UpdateAndBatchVsLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK(BM_UpdateAndBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndBuildQuads)->Unit(benchmark::kMicrosecond);
