// The game's own effect library, loaded once for every test of the game: blasts
// and targets play its presets, so the rules run with the effects the program uses.
// The game folder is mounted as the program mounts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "IO/VirtualFileSystem.h"
#include "Particles/EffectPresets.h"
#include "Particles/ParticleSystem.h"

namespace {

class GameContentEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const char* root = std::getenv("ENGINE_SOURCE_DIR");
        ASSERT_NE(root, nullptr);
        ParticleSystem::SetTexturesPath("textures/Particles");
        IO::VirtualFileSystem::Instance().AddBasePath(std::string(root) + "/game/base_p");
        ASSERT_TRUE(EffectPresets::Instance().Load("effects.xml", "Game"));
    }
    void TearDown() override { EffectPresets::Instance().Clear(); }
};

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new GameContentEnvironment);

}  // namespace
