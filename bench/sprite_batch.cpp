// Sprite batch throughput on Mesa's software GL through a headless pbuffer.
//
// BM_BatchFrame: whole frames (Begin, quads, End, glFinish) with one texture or 8
//   textures interleaved; reports quads per second and draw calls per frame.
// BM_BatchQueue: only the batch's own work per quad (building the entry with its
//   material, and for the sorted mode the sort), with the uploads and draw calls of
//   End kept out of the timing.
// BM_BatchQueueEndVsLoop: Begin, the quads and End of one texture, timed on the CPU
//   side (the main thread's CPU time; the GL pipeline is finished outside it), against a minimal
//   loop that writes the same vertices and makes the same uploads and indexed draws into the
//   batch's shared buffers; prints both per quad and their ratio.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Render/RenderDeviceGLES2.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "SideBySide.h"

namespace {

constexpr int kScreen = 256;

struct Scene {
    Scene() {
        device().BindHeadlessGL(kScreen, kScreen);
        for (int i = 0; i < 8; ++i) {
            textures.emplace_back(new Render::Texture(16, 16, static_cast<uint8_t>(32 * i + 31)));
            textures.back()->BeginUse(ResourceLoadMode::Sync);
        }
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    std::vector<boost::intrusive_ptr<Render::Texture>> textures;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void AddQuads(Render::SpriteBatch& batch, int quads, int textureCount) {
    Scene& scene = GetScene();
    for (int i = 0; i < quads; ++i) {
        const float x = static_cast<float>((i * 7) % (kScreen - 8));
        const float y = static_cast<float>((i * 13) % (kScreen - 8));
        batch.Draw(scene.textures[i % textureCount].get(), nullptr, BlendMode::Normal,
                   FRect(0, 16, 0, 16), FRect(x, x + 8, y, y + 8), 0.0f);
    }
}

// Arguments: quads per frame, textures, sort mode.
void BM_BatchFrame(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    const int textures = static_cast<int>(state.range(1));
    const auto mode = static_cast<Render::SpriteSortMode>(state.range(2));
    Scene& scene = GetScene();
    Render::SpriteBatch batch;
    auto& stats = Render::SpriteBatch::GetStats();
    stats = Render::SpriteBatch::Stats();
    for (auto _ : state) {
        scene.device().BeginScene();
        scene.device().SetScreenProjection();
        batch.Begin(mode);
        AddQuads(batch, quads, textures);
        batch.End();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["draws/frame"] =
        static_cast<double>(stats.drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BatchFrame)
    ->ArgNames({"quads", "textures", "sort"})
    ->Args({2000, 1, 0})
    ->Args({2000, 8, 0})
    ->Args({2000, 8, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_BatchQueue(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    const int textures = static_cast<int>(state.range(1));
    const auto mode = static_cast<Render::SpriteSortMode>(state.range(2));
    Scene& scene = GetScene();
    Render::SpriteBatch batch;
    for (auto _ : state) {
        state.PauseTiming();
        scene.device().BeginScene();
        scene.device().SetScreenProjection();
        batch.Begin(mode);
        state.ResumeTiming();
        AddQuads(batch, quads, textures);
        state.PauseTiming();
        batch.End();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["ns/quad"] =
        benchmark::Counter(static_cast<double>(state.iterations() * quads),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatchQueue)
    ->ArgNames({"quads", "textures", "sort"})
    ->Args({2000, 1, 0})
    ->Args({2000, 8, 0})
    ->Unit(benchmark::kMicrosecond);

// The reference: the vertices Draw makes for AddQuads with one texture, written into
// a reused array and streamed into the shared ring with one upload and one indexed
// draw per 8192 quads.
// Returns the CPU time of its GL calls (uploads and draws) in nanoseconds.
double ReferenceQuads(std::vector<Render::Vertex>& vertices, int quads, const Color& color) {
    Render::SpriteBatchSharedResources& shared = *Render::SpriteBatch::GetSharedResources();
    vertices.resize(static_cast<size_t>(quads) * 4);
    Render::Vertex* v = vertices.data();
    for (int i = 0; i < quads; ++i, v += 4) {
        const float x = static_cast<float>((i * 7) % (kScreen - 8));
        const float y = static_cast<float>((i * 13) % (kScreen - 8));
        v[0] = Render::Vertex(x, y, 0.0f, color, 0.0f, 0.0f);
        v[1] = Render::Vertex(x, y + 8, 0.0f, color, 0.0f, 1.0f);
        v[2] = Render::Vertex(x + 8, y + 8, 0.0f, color, 1.0f, 1.0f);
        v[3] = Render::Vertex(x + 8, y, 0.0f, color, 1.0f, 0.0f);
    }
    shared.vertices->Bind();
    shared.indices->Bind();
    GetScene().textures[0]->Bind(0, 0);
    Render::device->SetBlendMode(BlendMode::Normal);
    double glNs = 0.0;
    int done = 0;
    while (done < quads) {
        int start = 0;
        const int taken = shared.Take(quads - done, start);
        std::memcpy(&shared.staging[static_cast<size_t>(start) * 4],
                    &vertices[static_cast<size_t>(done) * 4],
                    sizeof(Render::Vertex) * 4 * static_cast<size_t>(taken));
        glNs += benchside::SideBySide::ThreadCpuTime([&] {
            shared.Upload(start, taken);
            Render::device->DrawIndexed(PrimitiveType::Triangles, shared.vertices.get(),
                                        shared.indices.get(), start * 6, taken * 6);
        });
        done += taken;
    }
    return glNs;
}

// Besides the side-by-side counters: gl_ns, the CPU time of the uploads and draws
// (the software GL processes the vertices on the calling thread), and engine_own_ns,
// the engine's time less that of the same GL calls: the batch's own CPU cost.
void BM_BatchQueueEndVsLoop(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    Scene& scene = GetScene();
    Render::SpriteBatch batch;
    std::vector<Render::Vertex> vertices;
    benchside::SideBySide side(state, quads, benchside::Clock::ThreadCpu);
    std::vector<double> gl, own;
    auto startFrame = [&] {
        scene.device().BeginScene();
        scene.device().SetScreenProjection();
        glFinish();
    };
    for (auto _ : state) {
        startFrame();
        const double engine = side.Measure([&] {
            batch.Begin(Render::SpriteSortMode::InOrder);
            AddQuads(batch, quads, 1);
            batch.End();
        });
        side.AddEngine(engine);
        startFrame();
        const Color color = Render::device->GetCurrentColor();
        double glNs = 0.0;
        side.Reference([&] { glNs = ReferenceQuads(vertices, quads, color); });
        gl.push_back(glNs);
        own.push_back(engine - glNs);
    }
    glFinish();
    side.Report();
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["gl_ns"] = median(gl) / quads;
    state.counters["engine_own_ns"] = median(own) / quads;
}
BENCHMARK(BM_BatchQueueEndVsLoop)
    ->ArgNames({"quads"})
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
