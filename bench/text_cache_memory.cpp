// The text layout cache's heap per entry, with texts like the ones the game keeps
// changing, on Mesa's software GL through a headless pbuffer.
//
// The game's folder is mounted and its fonts are read from its resources.xml, as the
// program does. BM_TextCacheFill prints as many different texts as the cache holds
// (its bound, 2,048) through Render::PrintString and PrintStringF, as the game prints
// them, each once, so that every one is laid out, drawn and kept. The C library's
// heap in use (mallinfo2: bytes of allocated chunks, headers included, and mapped
// blocks) is read with the cache emptied, when it is full and after emptying it
// again. Counters: "held_B/entry", the heap freed by emptying the full cache per
// entry; "grown_B/entry", the heap the filling added per entry; "held_MB", the heap
// freed by emptying the full cache (MB of 10^6 bytes). The time is that of the fill.
// Measure in the Release build: a sanitizer's allocator answers mallinfo2 apart.
//
// The argument picks the texts: 0 "Score: N" (the head-up display, the game's font),
// 1 "+N" (the points over a hit target), 2 "Total Score: N" (the end-of-game panel,
// centred), 3 "Particles: NK" (the figures overlay, Arial), 4 the four in turn.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "File/FileMethods.h"
#include "FreeType/FontElements.h"
#include "FreeType/TextRenderCache.h"
#include "IO/VirtualFileSystem.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderFunc.h"
#include "Utils/Xml.h"

namespace {

constexpr int kScreen = 1024;
// The cache's bound (TextRenderCache.cpp).
constexpr int kBound = 2048;
constexpr int kTextsPerFrame = 64;

struct Scene {
    Scene() {
        IO::VirtualFileSystem::Instance().AddBasePath(ENGINE_SOURCE_DIR "/game/base_p");
        device().BindHeadlessGL(kScreen, kScreen);
        device().SetScreenProjection();
        freetype::InitTextRenderCache();
        std::vector<uint8_t> bytes;
        Xml::Document doc;
        if (File::ReadFile("resources.xml", bytes) &&
            doc.Parse(bytes, Xml::OnMalformed::Report("resources.xml"))) {
            Xml::Element* fonts = doc.Root("Resources")->first_node("FreeTypeFonts");
            for (Xml::Element* font = fonts ? fonts->first_node("font") : nullptr; font;
                 font = font->next_sibling("font"))
                Render::FreeTypeTexts::LoadFonts(font);
        }
        loaded = Render::isFontLoaded("BauhausCTT-Regular") && Render::isFontLoaded("arial");
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    bool loaded = false;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A score as the game makes them: hundreds, three to seven digits.
std::string Number(int i) {
    return std::to_string(100 * (1 + (i * 7919) % 99991));
}

// The i-th text of the kind, printed as the game prints it.
void PrintText(int kind, int i) {
    const int x = 20 + (i * 37) % 800, y = 20 + (i * 53) % 700;
    switch (kind) {
        case 0:
            Render::BindFont("BauhausCTT-Regular");
            Render::PrintString(20, kScreen - 80, "Score: " + Number(i), 1.0f, 0, 4);
            break;
        case 1:
            Render::BindFont("BauhausCTT-Regular");
            Render::PrintStringF(float(x), float(y), "+" + Number(i), 1.0f, 0, 4);
            break;
        case 2:
            Render::BindFont("BauhausCTT-Regular");
            Render::PrintString(kScreen / 2, kScreen / 2, "Total Score: " + Number(i), 1.0f, 2, 4);
            break;
        default:
            Render::BindFont("arial");
            Render::PrintString(kScreen - 5, kScreen - 60,
                                "Particles: " + std::to_string(100 + i) + "K", 1.0f, 1, 4);
            break;
    }
}

void Fill(int kind) {
    Scene& scene = GetScene();
    for (int i = 0; i < kBound; ++i) {
        if (i % kTextsPerFrame == 0) {
            scene.device().BeginScene();
            scene.device().SetScreenProjection();
        }
        PrintText(kind == 4 ? i % 4 : kind, i);
        if (i % kTextsPerFrame == kTextsPerFrame - 1 || i == kBound - 1) {
            glFinish();
            scene.device().EndScene();
        }
    }
}

void BM_TextCacheFill(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    if (!GetScene().loaded) {
        state.SkipWithError("the game's fonts did not load");
        return;
    }
    // A first fill puts the glyphs into the atlas and grows the cache's index.
    freetype::ClearTextCache();
    Fill(kind);
    double held = 0.0, grown = 0.0;
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freetype::ClearTextCache();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        Fill(kind);
        state.PauseTiming();
        const size_t full = HeapInUse();
        entries = freetype::GetTextCacheSize();
        freetype::ClearTextCache();
        const size_t emptied = HeapInUse();
        state.ResumeTiming();
        held += double(full) - double(emptied);
        grown += double(full) - double(before);
    }
    if (entries != size_t(kBound)) {
        state.SkipWithError("the cache did not hold every text");
        return;
    }
    const double n = double(state.iterations());
    state.counters["entries"] = double(entries);
    state.counters["held_B/entry"] = held / n / double(entries);
    state.counters["grown_B/entry"] = grown / n / double(entries);
    state.counters["held_MB"] = held / n / 1e6;
}
BENCHMARK(BM_TextCacheFill)
    ->ArgNames({"texts"})
    ->DenseRange(0, 4)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
