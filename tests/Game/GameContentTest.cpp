// The game's committed content loads through the engine's own readers: the effect
// library has the four presets the game plays, with the ending each needs, and the
// resource description registers the game's textures and both text styles.
#include <gtest/gtest.h>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Particles/EffectPresets.h"
#include "Particles/EffectsContainer.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"

TEST(GameContent, EffectLibraryHasTheGamePresetsWithTheirEndings) {
    // Loaded from the committed effects.xml by the game tests' environment.
    for (const char* name : {"Tail", "MiniFizzor", "Explosion", "Background"}) {
        EXPECT_TRUE(EffectPresets::Instance().Find(name)) << name;
    }
    EffectsContainer container;
    ParticleEffectPtr tail = container.AddEffect("Tail");
    container.AddEffect("MiniFizzor");
    container.AddEffect("Explosion");
    ParticleEffectPtr background = container.AddEffect("Background");
    ASSERT_EQ(4u, container.GetCount());
    for (int i = 0; i < 5 * 60; ++i) {
        container.Update(1.0f / 60.0f);
    }
    // The bursts have ended on their own; the tail waits to be told to finish.
    EXPECT_EQ(2u, container.GetCount());
    EXPECT_TRUE(container.IsPlaying(tail));
    EXPECT_TRUE(container.IsPlaying(background));
    tail->Finish();
    for (int i = 0; i < 5 * 60; ++i) {
        container.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(1u, container.GetCount());
    EXPECT_TRUE(container.IsPlaying(background));
}

TEST(GameContent, ResourceDescriptionRegistersTexturesAndTextStyles) {
    AsyncWorkingQueue::Instance().Start(0);
    resourceFactory->LoadResources("resources.xml");
    ResourceManager& resources = ResourceManager::Instance();
    EXPECT_NE(resources.Find<Render::Texture>("Fizzor"), nullptr);
    EXPECT_NE(resources.Find<Render::Texture>("Background"), nullptr);
    EXPECT_TRUE(Render::isFontLoaded("arial"));
    EXPECT_TRUE(Render::isFontLoaded("BauhausCTT-Regular"));

    ResourceLoadManager::Instance().Clear();
    AsyncWorkingQueue::Instance().ExecuteAllNow(0);
    AsyncWorkingQueue::Instance().ExecuteAllNow(1);
    resources.RemoveAll();
}
