// Laying out and drawing a paragraph of about 2,000 characters on Mesa's software
// GL through a headless pbuffer, with DejaVu Sans as the font.
//
// A text with a render-target copy (as the display list keeps for its texts) is
// drawn into the target once per layout and shown as one quad afterwards:
// BM_TextCold: every iteration empties the layout cache, so the text is parsed,
//   laid out, drawn glyph by glyph into a new target and shown (glyphs stay in the
//   atlas).
// BM_TextCached: the layout comes from the cache and its target is still valid, so
//   the draw is one quad. The goal is a cached draw under a tenth of a cold one.
//
// A text resource draws glyph by glyph on every frame; the same pair for it:
// BM_TextResourceCold: layout cache emptied, parsed, laid out and drawn.
// BM_TextResourceCached: layout from the cache; the glyph quads are queued and
//   drawn again.
//
// Side by side in one process (repeated draw against a cold draw, ratio printed;
// the goal is a repeated draw under a quarter of a cold one):
// BM_ResourceRepeatVsCold: the paragraph's text resource drawn again unchanged,
//   against the same draw after emptying the layout cache.
// BM_PrintRepeatVsCold: Render::PrintString of a short line, as the game prints its
//   overlay, against the same print after emptying the layout cache.
// Both also time, in the same loop, the floor of a repeated draw on this GL: the
// glyph quads the text keeps, drawn with its texture, shader and blend mode
// straight through the batch's vertex ring (no layout, no queue). "floor_ns" is its
// time and "floor/cold" its share of a cold draw: a repeated draw cannot take a
// smaller share than that on this GL.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FreeType/FontGlyphAtlasTexture.h"
#include "FreeType/FreeTypeTexts.h"
#include "FreeType/Text.h"
#include "FreeType/TextRenderCache.h"
#include "FreeType/TextRenderer.h"
#include "IO/VirtualFileSystem.h"
#include "Render/FreeTypeText.h"
#include "Render/Material.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderFunc.h"
#include "Render/SpriteBatch.h"
#include "SideBySide.h"

namespace {

constexpr int kScreen = 512;
constexpr float kWidth = 480.0f;

std::string Paragraph() {
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog while {font color=#ff8000}forty-two{} "
        "lanterns glow along the quay. ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    return text;
}

struct Scene {
    Scene() : markup(Paragraph()) {
        char dir[] = "/tmp/bench_text_XXXXXX";
        root = mkdtemp(dir);
        std::string fontDir = root + "/font";
        mkdir(fontDir.c_str(), 0755);
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream out(fontDir + "/Arial.ttf", std::ios::binary);
        out << in.rdbuf();
        out.close();
        IO::VirtualFileSystem::Instance().SetWriteDirectory(root);
        device().BindHeadlessGL(kScreen, kScreen);
        device().SetScreenProjection();
        freetype::InitTextRenderCache();
        FontDescription body;
        body.style.face = "Arial";
        body.style.size = 14.0f;
        Render::FreeTypeTexts::AddFont("Body", body);
        style = Render::FreeTypeTexts::FindFont("Body")->style;
        resource = new Render::FreeType::Text("paragraph", markup,
                                              "font=Body width=480 align=left valign=top");
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    // The paragraph's layout with a render-target copy attached, as the display
    // list would set it up; a layout found in the cache keeps the copy it has.
    freetype::Text* TargetText() {
        freetype::Text* text = freetype::GetCachedText(markup, style);
        text->SetRight(kWidth);
        if (!text->GetRenderCache())
            text->SetRenderCache(new freetype::CTextRenderCache);
        return text;
    }
    std::string root;
    std::string markup;
    TextStyle style;
    boost::intrusive_ptr<Render::FreeType::Text> resource;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

// One frame with the text drawn in it. Only the text's share is timed: the
// frame's clear is finished before the clock runs, and the text's GL work is
// finished before it stops.
template <typename DrawFn>
void Frame(benchmark::State* state, Scene& scene, DrawFn draw) {
    if (state)
        state->PauseTiming();
    scene.device().BeginScene();
    scene.device().SetScreenProjection();
    glFinish();
    if (state)
        state->ResumeTiming();
    draw();
    glFinish();
    scene.device().EndScene();
}

void DrawTarget(Scene& scene, benchmark::State* state = nullptr) {
    Frame(state, scene, [&] { freetype::DrawText(scene.TargetText(), Color()); });
}

void DrawResource(Scene& scene, benchmark::State* state = nullptr) {
    Frame(state, scene, [&] { scene.resource->Draw(FPoint(16, kScreen - 16)); });
}

void BM_TextCold(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawTarget(scene);  // glyphs into the atlas
    for (auto _ : state) {
        freetype::ClearTextCache();
        DrawTarget(scene, &state);
    }
}
BENCHMARK(BM_TextCold)->Unit(benchmark::kMicrosecond);

void BM_TextCached(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawTarget(scene);
    for (auto _ : state)
        DrawTarget(scene, &state);
}
BENCHMARK(BM_TextCached)->Unit(benchmark::kMicrosecond);

void BM_TextResourceCold(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawResource(scene);
    for (auto _ : state) {
        freetype::ClearTextCache();
        DrawResource(scene, &state);
    }
}
BENCHMARK(BM_TextResourceCold)->Unit(benchmark::kMicrosecond);

void BM_TextResourceCached(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawResource(scene);
    for (auto _ : state)
        DrawResource(scene, &state);
}
BENCHMARK(BM_TextResourceCached)->Unit(benchmark::kMicrosecond);

// Times draw() alone in wall time: the cost the text adds to the frame on the
// main thread. The frame's clear is finished before and the text's GL work after
// the clock, as the frame's swap would take it; the layout cache is emptied
// first when cold.
template <typename DrawFn>
double TimedFrame(Scene& scene, bool cold, DrawFn draw) {
    scene.device().BeginScene();
    scene.device().SetScreenProjection();
    if (cold)
        freetype::ClearTextCache();
    glFinish();
    const double ns = benchside::SideBySide::Time(draw);
    glFinish();
    scene.device().EndScene();
    return ns;
}

// The glyph quads a drawn text keeps, drawn again as the text's draw places them
// (y flipped), with one upload and one indexed draw per fill of the vertex ring.
// False when the text keeps no quads.
bool DrawKeptGlyphQuads(const std::string& shown, const TextStyle& style) {
    freetype::GlyphQuadCache& kept = freetype::GetCachedText(shown, style)->GetGlyphQuadCache();
    if (!kept.valid || kept.vertices.empty())
        return false;
    Render::MatrixScope scope(MatrixMode::ModelView);
    Render::device->Scale(1.0f, -1.0f, 1.0f);
    Render::Material material;
    material.stages[0] = kept.texture;
    material.shader = kept.shader;
    material.blend = kept.blend;
    material.Apply();
    Render::SpriteBatchSharedResources& ring = *Render::SpriteBatch::GetSharedResources();
    ring.vertices->Bind();
    ring.indices->Bind();
    const int quads = static_cast<int>(kept.vertices.size() / 4);
    int done = 0;
    while (done < quads) {
        int start = 0;
        const int taken = ring.Take(quads - done, start);
        std::memcpy(&ring.staging[static_cast<size_t>(start) * 4],
                    &kept.vertices[static_cast<size_t>(done) * 4],
                    sizeof(Render::Vertex) * 4 * static_cast<size_t>(taken));
        ring.Upload(start, taken);
        Render::device->DrawIndexed(PrimitiveType::Triangles, ring.vertices.get(),
                                    ring.indices.get(), start * 6, taken * 6);
        done += taken;
    }
    return true;
}

template <typename DrawFn>
void RepeatVsCold(benchmark::State& state, DrawFn draw, const std::string& shown,
                  const TextStyle& style) {
    Scene& scene = GetScene();
    TimedFrame(scene, false, draw);  // glyphs into the atlas
    TimedFrame(scene, false, draw);  // and the quads kept
    bool kept = true;
    auto floor = [&] { kept = DrawKeptGlyphQuads(shown, style) && kept; };
    benchside::SideBySide side(state, 1.0);
    std::vector<double> floors, colds;
    for (auto _ : state) {
        side.AddEngine(TimedFrame(scene, false, draw));
        colds.push_back(TimedFrame(scene, true, draw));
        side.AddReference(colds.back());
        floors.push_back(TimedFrame(scene, false, floor));
    }
    side.Report();
    if (!kept) {
        state.SkipWithError("the text kept no glyph quads");
        return;
    }
    const double floorNs = benchside::SideBySide::Median(floors);
    state.counters["floor_ns"] = floorNs;
    state.counters["floor/cold"] = floorNs / benchside::SideBySide::Median(colds);
}

void BM_ResourceRepeatVsCold(benchmark::State& state) {
    Scene& scene = GetScene();
    RepeatVsCold(
        state, [&] { scene.resource->Draw(FPoint(16, kScreen - 16)); }, scene.markup,
        *scene.resource->GetStyle());
}
BENCHMARK(BM_ResourceRepeatVsCold)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PrintRepeatVsCold(benchmark::State& state) {
    GetScene();
    Render::BindFont("Body");
    const std::string line = "Score: 12345  Lives: 3";
    RepeatVsCold(
        state, [&] { Render::PrintString(20, 400, line, 1.0f, 0, 4); }, line,
        Render::FreeTypeTexts::FindFont("Body")->style);
}
BENCHMARK(BM_PrintRepeatVsCold)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
