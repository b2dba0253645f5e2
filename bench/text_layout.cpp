// Laying out and drawing a paragraph of about 2,000 characters on Mesa's software
// GL through a headless pbuffer, with DejaVu Sans as the font.
//
// BM_TextCold: every iteration empties the layout cache, so the text is parsed,
//   laid out and drawn anew (glyphs stay in the atlas).
// BM_TextCached: the layout comes from the cache; only the renderer's pass and the
//   draw remain. The goal is a cached draw under a tenth of a cold one.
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
#include "IO/VirtualFileSystem.h"
#include "Render/FreeTypeText.h"
#include "Render/RenderDeviceGLES2.h"

namespace {

constexpr int kScreen = 512;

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
    Scene() {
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
        text = new Render::FreeType::Text("paragraph", Paragraph(),
                                          "font=Body width=480 align=left valign=top");
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    std::string root;
    boost::intrusive_ptr<Render::FreeType::Text> text;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void DrawOnce(Scene& scene) {
    scene.device().BeginScene();
    scene.device().SetScreenProjection();
    scene.text->Draw(FPoint(16, kScreen - 16));
    glFinish();
    scene.device().EndScene();
}

void BM_TextCold(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawOnce(scene);  // glyphs into the atlas
    for (auto _ : state) {
        freetype::ClearTextCache();
        DrawOnce(scene);
    }
}
BENCHMARK(BM_TextCold)->Unit(benchmark::kMicrosecond);

void BM_TextCached(benchmark::State& state) {
    Scene& scene = GetScene();
    DrawOnce(scene);
    for (auto _ : state)
        DrawOnce(scene);
}
BENCHMARK(BM_TextCached)->Unit(benchmark::kMicrosecond);

}  // namespace
