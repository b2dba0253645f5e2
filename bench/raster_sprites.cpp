// Raster sprites drawn through the display list, on Mesa's software GL through a
// headless pbuffer.
//
// BM_RasterStageVsLoop: a stage of 10,000 raster sprites (a container of textured
//   quads at varied places) drawn with DrawFlashObject, against a hand-written loop
//   that computes the same corners and hands the same quads to a sprite batch of its
//   own; both timed on the main thread's CPU (the GL pipeline is finished outside
//   the timing); prints both per sprite and their ratio.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/FlashRasterSprite.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/core/FlashTextureEntry.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "SideBySide.h"
#include "Utils/Vector3.h"

namespace {

constexpr int kScreen = 256;
constexpr int kSprites = 10000;

struct RasterScene {
    RasterScene() {
        device().BindHeadlessGL(kScreen, kScreen);
        texture = new Render::Texture(16, 16, 200);
        texture->BeginUse(ResourceLoadMode::Sync);
        entry.texture = texture.get();
        entry.width = 16.0f;
        entry.height = 16.0f;
        entry.top = 16.0f;
        entry.right = 16.0f;
        stage = CreateStandAloneObject<CPrototype<FlashSprite>>();
        for (int i = 0; i < kSprites; ++i) {
            auto* sprite = CreateStandAloneObject<CPrototype<FlashRasterSpriteHitMask2>>();
            sprite->setRect(0.0f, 0.0f, 8.0f, 8.0f);
            sprite->setTextureEntry(&entry);
            sprite->setTexCoordsFromRegion(0.0f, 0.0f, 1.0f, 1.0f);
            sprite->setPosition(static_cast<float>((i * 7) % (kScreen - 8)),
                                static_cast<float>((i * 13) % (kScreen - 8)));
            stage->addChild(sprite);
            sprites.push_back(sprite);
        }
        CreateFlashRenderer();
    }
    static Render::RenderDeviceGLES2& device() {
        return static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    }
    boost::intrusive_ptr<Render::Texture> texture;
    FlashTextureEntry entry;
    CPrototype<FlashSprite>* stage = nullptr;
    std::vector<CPrototype<FlashRasterSpriteHitMask2>*> sprites;
};

RasterScene& GetRasterScene() {
    static RasterScene* scene = new RasterScene;
    return *scene;
}

void BM_RasterStageVsLoop(benchmark::State& state) {
    RasterScene& scene = GetRasterScene();
    Render::SpriteBatch batch;
    benchside::SideBySide side(state, kSprites, benchside::Clock::ThreadCpu);
    auto startFrame = [&] {
        scene.device().BeginScene();
        scene.device().SetScreenProjection();
        glFinish();
    };
    for (auto _ : state) {
        startFrame();
        side.Engine([&] { DrawFlashObject(scene.stage); });
        glFinish();
        startFrame();
        side.Reference([&] {
            batch.Begin(Render::SpriteSortMode::InOrder);
            const Color white;
            for (auto* sprite : scene.sprites) {
                float x = 0.0f;
                float y = 0.0f;
                sprite->getPosition(x, y);
                float u0, v0, u1, v1;
                sprite->getTexCoords(u0, v0, u1, v1);
                const math::Vector3 corners[4] = {
                    math::Vector3(x, y, 0.0f), math::Vector3(x, y + 8.0f, 0.0f),
                    math::Vector3(x + 8.0f, y + 8.0f, 0.0f), math::Vector3(x + 8.0f, y, 0.0f)};
                batch.DrawCorners(scene.texture.get(), BlendMode::Normal, corners, white,
                                  FRect(u0, u1, v0, v1));
            }
            batch.End();
        });
        glFinish();
    }
    side.Report();
}
BENCHMARK(BM_RasterStageVsLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
