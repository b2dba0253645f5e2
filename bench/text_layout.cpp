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
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FreeType/FontGlyphAtlasTexture.h"
#include "FreeType/FreeTypeTexts.h"
#include "FreeType/TextRenderCache.h"
#include "FreeType/TextRenderer.h"
#include "IO/VirtualFileSystem.h"
#include "Render/FreeTypeText.h"
#include "Render/RenderDeviceGLES2.h"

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

}  // namespace
