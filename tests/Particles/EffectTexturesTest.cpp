// When the textures of an effect library come into use: a library loaded into the
// common group has them in use from its load, so its effects draw without loading
// a texture in the middle of play; other groups load them when the group is used.
// Drawn on the real render device (64 x 64 pbuffer) and read back.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Log.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "Particles/EffectPresets.h"
#include "Particles/ParticleEffect.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "Support/TempDir.h"
#include "Support/Wait.h"

namespace {

// A 4 x 4 opaque white PNG.
void WriteWhiteParticlePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 4, 4, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(16, 255);
    for (int y = 0; y < 4; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// One effect of that name: a single particle of 8 x 8 in (200, 100, 50) at the
// effect's position, living long, drawn with the texture given.
std::string DotLibrary(const std::string& effect, const std::string& texture) {
    const char* flat =
        R"(<Key time="0" valueLower="%V" valueUpper="%V"/><Key time="1" valueLower="%V" valueUpper="%V"/>)";
    auto param = [flat](const std::string& name, const std::string& value) {
        std::string keys = flat;
        for (size_t at; (at = keys.find("%V")) != std::string::npos;) {
            keys.replace(at, 2, value);
        }
        return "<Param name=\"" + name + "\">" + keys + "</Param>";
    };
    return "<Effects version=\"2\"><Effect name=\"" + effect +
           "\"><ParticleSystem name=\"dot\" texture=\"" + texture +
           "\" numOfParticles=\"1\" lifeInitial=\"100\" isEqualCreateTime=\"true\">" +
           param("size", "4") + param("red", "200") + param("green", "100") + param("blue", "50") +
           param("alpha", "255") + "</ParticleSystem></Effect></Effects>";
}

class EffectTexturesTest : public testsupport::DrawFixture {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        IO::VirtualFileSystem::Instance().AddBasePath(dir_->Path());
        dir_->Write("textures/particles/.keep", "");
        dir_->Write("fx/common.xml", DotLibrary("Dot", "dotCommon"));
        dir_->Write("fx/again.xml", DotLibrary("Again", "dotCommon"));
        dir_->Write("fx/level.xml", DotLibrary("Dot", "dotLevel"));
        WriteWhiteParticlePng(dir_->Path() + "/textures/particles/dotCommon.png");
        WriteWhiteParticlePng(dir_->Path() + "/textures/particles/dotLevel.png");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawFixture::SetUp());
        Device().Clear(Color(0, 0, 0, 255));
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override {
        EffectPresets::Instance().Clear();
        // Release the uses the test left, while the context that holds the textures
        // is still there, and forget what the libraries registered.
        ResourceManager& rm = ResourceManager::Instance();
        for (const char* name : {"textures/particles/dotCommon", "textures/particles/dotLevel"}) {
            Render::Texture* texture = rm.Find<Render::Texture>(name);
            while (texture && texture->GetUseCount() > 0) {
                texture->EndUse(ResourceLoadMode::Sync);
            }
        }
        rm.RemoveAllOfType(typeid(ResourceGroup));
        rm.RemoveAllOfType(typeid(Render::Texture));
        Render::SpriteBatch::ReleaseSharedResources();
        DrawFixture::TearDown();
    }

    // Draws a new "Dot" effect at (20, 20) after a short step.
    void DrawDot() {
        ParticleEffectPtr effect = EffectPresets::Instance().CreateEffect("Dot");
        ASSERT_TRUE(effect);
        effect->SetPosition(FPoint(20.0f, 20.0f));
        effect->Reset();  // its particle is born where the effect is
        effect->Update(0.1f);
        Render::SpriteBatch batch;
        batch.Begin(Render::SpriteSortMode::InOrder);
        effect->Draw(&batch);
        batch.End();
    }

    static testsupport::TempDir* dir_;
};

testsupport::TempDir* EffectTexturesTest::dir_ = nullptr;

}  // namespace

TEST_F(EffectTexturesTest, ALibraryInTheCommonGroupHasItsTexturesInUseBeforeItsEffectsDraw) {
    AsyncWorkingQueue& queue = AsyncWorkingQueue::Instance();
    queue.Start(0);
    ASSERT_TRUE(EffectPresets::Instance().Load("fx/common.xml", kCommonGroup));
    Render::Texture* texture =
        ResourceManager::Instance().Find<Render::Texture>("textures/particles/dotCommon");
    ASSERT_NE(texture, nullptr);
    // The use is deferred to the next loading step, which posts the load to the
    // queue the frame loop completes: no load is left for a waiter that may never come.
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(texture->GetUseCount(), 1);
    EXPECT_TRUE(texture->IsLoaded() || texture->IsLoading());
    EXPECT_EQ(queue.HasPending(0), 0);
    // The frame loop's collection alone finishes it, before any effect draws.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        queue.ExecuteReady(4, 1);
        return texture->IsLoaded();
    }));

    DrawDot();
    ExpectRgb(20, 20, 200, 100, 50);
    EXPECT_EQ(texture->GetUseCount(), 1);
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());

    // A second library naming the same texture adds no second use.
    ASSERT_TRUE(EffectPresets::Instance().Load("fx/again.xml", kCommonGroup));
    EXPECT_EQ(texture->GetUseCount(), 1);
}

TEST_F(EffectTexturesTest, OtherGroupsLoadTheirTexturesWhenTheyAreUsed) {
    ASSERT_TRUE(EffectPresets::Instance().Load("fx/level.xml", "Level"));
    Render::Texture* texture =
        ResourceManager::Instance().Find<Render::Texture>("textures/particles/dotLevel");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetUseCount(), 0);
    EXPECT_FALSE(texture->IsLoaded() || texture->IsLoading());

    ResourceGroup* group = ResourceManager::Instance().GetOrCreateGroup("Level");
    group->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(texture->GetUseCount(), 1);
    DrawDot();
    ExpectRgb(20, 20, 200, 100, 50);
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());
    group->EndUse(ResourceLoadMode::Sync);
}
