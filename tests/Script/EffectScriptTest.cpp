// The effect functions of the main Lua API: a library loads into a group from a
// script thread, its presets play and are seen from Lua as "Effect", the group
// unloads, and the particle memory figure follows.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include <luabind/luabind.hpp>

#include "Core/LuaThread.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Particles/EffectPresets.h"
#include "Particles/EffectsContainer.h"
#include "Render/Texture.h"
#include "ScriptFixture.h"
#include "Support/LuaGlobals.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

void WriteWhitePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(8, 255);
    for (int y = 0; y < 2; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

const char* const kLibrary =
    R"(<Effects version="2">
         <Effect name="Boom">
           <ParticleSystem name="a" texture="dot" lifeInitial="1" numOfParticles="20"/>
           <ParticleSystem name="b" texture="dot" lifeInitial="1" numOfParticles="20"/>
         </Effect>
       </Effects>)";

class EffectScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        EffectPresets::Instance().Clear();
        WriteWhitePng(ScratchPath("textures/particles/dot.png"));
        WriteScript("fx/lib.xml", kLibrary);
    }
    void TearDown() override {
        GlobalLuaThreadManager().TerminateAll();
        GlobalLuaThreadManager().Update(0.0f);
        EffectPresets::Instance().Clear();
        // As at the application's shutdown: the textures go before the device does.
        ResourceManager::Instance().RemoveAllOfType(typeid(ResourceGroup));
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
    }
};

TEST_F(EffectScriptTest, ALibraryLoadsIntoAGroupPlaysAndUnloads) {
    RunLua(
        "memBefore = GetParticleEffectMemoryInUse()\n"
        "worker = SpawnLuaThread(function()\n"
        "  LoadEffectsGroup('fx/lib.xml', 'Level')\n"
        "  memLoaded = GetParticleEffectMemoryInUse()\n"
        "  coroutine.yield()\n"
        "  UnloadEffectsGroup('Level')\n"
        "  memUnloaded = GetParticleEffectMemoryInUse()\n"
        "end)");
    boost::shared_ptr<LuaThread> worker = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(worker);
    worker->Update(0.0f);  // suspends in the load, whose job then runs
    ParticleEffectPtr preset = EffectPresets::Instance().Find("Boom");
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->GetGroup(), "Level");
    preset.reset();
    worker->Update(0.0f);  // the script goes on and stops at its own yield
    EXPECT_GT(GlobalNumber("memLoaded"), GlobalNumber("memBefore"));

    // The preset plays; the script sees the running effect and moves it.
    EffectsContainer box;
    ParticleEffectPtr boom = box.AddEffect("Boom");
    ASSERT_TRUE(boom);
    box.Update(0.1f);
    luabind::globals(Lua())["boom"] = boom;
    RunLua("boom.posX = 12.5; boom.posY = -3; bx = boom.posX; boom:Reset()");
    EXPECT_FLOAT_EQ(boom->GetPosition().x, 12.5f);
    EXPECT_FLOAT_EQ(boom->GetPosition().y, -3.0f);
    EXPECT_DOUBLE_EQ(GlobalNumber("bx"), 12.5);
    EXPECT_TRUE(box.IsPlaying(boom));
    EXPECT_FLOAT_EQ(boom->GetSystems()[0]->GetPosition().x, 12.5f);

    worker->Update(0.0f);  // unloads the group
    EXPECT_TRUE(worker->isFinished());
    EXPECT_FALSE(EffectPresets::Instance().Find("Boom"));
    // The running copy still counts; the preset's systems no longer do.
    size_t running = 0;
    for (const ParticleSystemPtr& s : boom->GetSystems()) {
        running += s->GetMemoryInUse();
    }
    EXPECT_DOUBLE_EQ(GlobalNumber("memUnloaded"), GlobalNumber("memBefore") + double(running));
    boom.reset();
    RunLua("boom = nil; worker = nil; collectgarbage()");
    box.KillAll();
    box.Update(0.0f);
    RunLua("memAfter = GetParticleEffectMemoryInUse()");
    EXPECT_DOUBLE_EQ(GlobalNumber("memAfter"), GlobalNumber("memBefore"));
}

TEST_F(EffectScriptTest, LoadEffectsUsesTheGroupCommonAndFailuresAreReported) {
    RunLua(
        "worker = SpawnLuaThread(function()\n"
        "  LoadEffects('fx/lib.xml')\n"
        "  LoadEffects('fx/missing.xml')\n"
        "  done = true\n"
        "end)");
    boost::shared_ptr<LuaThread> worker = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(worker);
    worker->Update(0.0f);
    ASSERT_TRUE(EffectPresets::Instance().Find("Boom"));
    EXPECT_EQ(EffectPresets::Instance().Find("Boom")->GetGroup(), "Common");
    testsupport::ReportRecorder rec;
    worker->Update(0.0f);  // the missing library: reported, the script goes on
    EXPECT_TRUE(rec.HasMessage("File not found: fx/missing.xml"));
    EXPECT_TRUE(rec.HasMessage("loading effect 'fx/missing.xml' failed"));
    worker->Update(0.0f);
    EXPECT_TRUE(worker->isFinished());
    RunLua("worker = nil");
}

}  // namespace
}  // namespace scripttest
