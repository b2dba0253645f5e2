// A tiled stretch box against the bare drawing calls it makes, on Mesa's software
// GL through a headless pbuffer.
//
// BM_TiledBox: a 1024 x 768 box in tile mode over a 16 x 16 texture, drawn per
//   frame (65 x 49 tiles: the last column and row are cut to width and height 0).
// BM_PlainTileLoop: a plain loop issuing the same Render::DrawRect calls (the same
//   rectangles and texture coordinates, the texture bound once) per frame.
// The goal: the box within 10% of the loop.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Core/ResourceManager.h"
#include "GUI/StretchBox.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTile = 16;

struct Scene {
    Scene() : texture(new Render::Texture(kTile, kTile, 200)) {
        device().BindHeadlessGL(kWidth, kHeight);
        texture->textureID = "tile";
        texture->BeginUse(ResourceLoadMode::Sync);
        ResourceManager::Instance().Add<Render::Texture>(texture.get());
        char xml[] = "<box texture='tile' mode='tile'/>";
        rapidxml::xml_document<char> doc;
        doc.parse<0>(xml);
        box.Load(doc.first_node());
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    void BeginFrame() {
        device().BeginScene();
        device().SetScreenProjection();
        device().SetBlendMode(BlendMode::Normal);
    }
    boost::intrusive_ptr<Render::Texture> texture;
    GUI::StretchBox box;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_TiledBox(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state) {
        scene.BeginFrame();
        scene.box.Draw(0, kWidth, 0, kHeight);
        glFinish();
    }
    state.counters["tiles/frame"] = (kWidth / kTile + 1) * (kHeight / kTile + 1);
}
BENCHMARK(BM_TiledBox)->Unit(benchmark::kMillisecond);

void BM_PlainTileLoop(benchmark::State& state) {
    Scene& scene = GetScene();
    const float size = static_cast<float>(kTile);
    const int columns = kWidth / kTile;
    const int rows = kHeight / kTile;
    for (auto _ : state) {
        scene.BeginFrame();
        scene.texture->Bind(0, 0);
        for (int a = 0; a <= columns; ++a) {
            const float x = static_cast<float>(a) * size;
            const float w = a == columns ? static_cast<float>(kWidth) - x : size;
            for (int b = 0; b <= rows; ++b) {
                const float y = static_cast<float>(b) * size;
                const float h = b == rows ? static_cast<float>(kHeight) - y : size;
                Render::DrawRect(FRect(x, x + w, y, y + h), FRect(0, w / size, 0, h / size));
            }
        }
        glFinish();
    }
    state.counters["tiles/frame"] = (columns + 1) * (rows + 1);
}
BENCHMARK(BM_PlainTileLoop)->Unit(benchmark::kMillisecond);

}  // namespace
