// The Lua class "SoundSystem" and the global "Sound" on the engine's audio manager.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <luabind/luabind.hpp>

#include "Core/LuaApi.h"
#include "Core/ResourceManager.h"
#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Each test gets a fresh Lua state with the sound bindings registered. It also gets three
// on-demand audio resources, "fx", "music" and "music2", all backed by one three-second mono 8000
// Hz Ogg file.
class SoundBindingsTest : public testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        // luabind::open must have run on this state before any luabind class is bound into it.
        Core::luaApi::RegisterSound(L);
        const std::string path = WriteSoundFile("lua.ogg", OggTone(1, 8000, 3.0f));
        for (const char* name : {"fx", "music", "music2"}) {
            // TearDown removes every AudioResource by type, so each test registers these three
            // names afresh.
            ResourceManager::Instance().Add<MM::AudioResource>(new MM::AudioResource(
                name, path, MM::AudioResource::OnDemand, 2, 1.0f, 0, 0.0f, true));
        }
    }

    void TearDown() override {
        // The manager is shut down first, while the Lua state and the audio resources it was
        // handed are still alive.
        MM::AudioManager::Instance().Shutdown();
        lua_close(L);
        ResourceManager::Instance().RemoveAllOfType(typeid(MM::AudioResource));
    }

    // Runs the chunk and answers its first result as a number.
    double Run(const std::string& code) {
        // On a failed chunk the error message is on top of the stack and is printed here.
        // lua_tonumber then gives 0 for that non-numeric message.
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        const double value = lua_tonumber(L, -1);
        // Emptying the stack keeps one Run's results from being read as the top of the next.
        lua_settop(L, 0);
        return value;
    }

    lua_State* L = nullptr;
};

}  // namespace

// Init is never called here, so every play request is refused.
TEST_F(SoundBindingsTest, SilentWithoutDevice) {
    // A refused play reaches Lua as an unsigned id from PlaySample, as -1 from PlayTrack.
    EXPECT_EQ(Run("return Sound:PlaySample('fx', false)"), 4294967295.0);
    EXPECT_EQ(Run("return Sound:PlayTrack('music', true, 1.0, 1.0)"), -1.0);
    EXPECT_EQ(Run("return Sound:GetTrackId()"), -1.0);
}

TEST_F(SoundBindingsTest, EveryMethodReachesTheManager) {
    MM::AudioManager& manager = MM::AudioManager::Instance();
    manager.Init();
    // With the update thread stopped, the manager advances only on the explicit Update calls
    // below, which makes the fade timing fixed.
    manager.StopUpdateThread();
    ASSERT_FALSE(manager.IsContextMissing());

    const double fx = Run("return Sound:PlaySample('fx', true)");
    EXPECT_GT(fx, 0.0);
    EXPECT_NE(manager.GetSample(static_cast<int>(fx)), nullptr);
    const double track = Run("return Sound:PlayTrack('music', true, 1.0, 1.0)");
    EXPECT_EQ(Run("return Sound:GetTrackId()"), track);

    Run("Sound:SetSoundVolume(50) Sound:SetMusicVolume(40) Sound:SetAmbienceVolume(30)"
        "Sound:SetPause(true, true) Sound:SetPauseSample(" +
        std::to_string(static_cast<int>(fx)) +
        ", false)"
        "Sound:Fade(0, 1) Sound:FadeSample(1, 0, 1) Sound:FadeOutAllSample(0)"
        "Sound:FadeOutTrack(0)");
    // SetPauseSample(fx, false) runs after SetPause(true, true), so this sample is expected to be
    // playing again.
    EXPECT_TRUE(manager.GetSample(static_cast<int>(fx))->IsPlaying());

    // Both forms of ChangeTrack: the next track starts once the old one faded out.
    Run("Sound:ChangeTrack('music2', 0.1)");
    // Ten updates of 0.02 s cover 0.2 s, twice the 0.1 s fade, so the old track has faded out and
    // the new one has started with a larger id.
    for (int i = 0; i < 10; ++i) {
        manager.Update(0.02f);
    }
    const double next = Run("return Sound:GetTrackId()");
    EXPECT_GT(next, track);
    Run("Sound:ChangeTrack('music', 0.1, 0.5)");
    for (int i = 0; i < 10; ++i) {
        manager.Update(0.02f);
    }
    EXPECT_GT(Run("return Sound:GetTrackId()"), next);

    Run("Sound:StopTrack()");
    EXPECT_EQ(manager.GetSample(manager.GetTrackId()), nullptr);
    Run("Sound:FadeInTrack('music2', 0.5, false)");
    EXPECT_NE(manager.GetSample(manager.GetTrackId()), nullptr);
    Run("Sound:StopSample(" + std::to_string(static_cast<int>(fx)) + ") Sound:Stop()");
    // Stop ends the track as well, so the id returns to -1, the same value as before any track
    // played.
    EXPECT_EQ(Run("return Sound:GetTrackId()"), -1.0);
    EXPECT_EQ(manager.GetSample(static_cast<int>(fx)), nullptr);
}

TEST(SoundBindingsMainApi, TheMainLuaApiCarriesTheSoundSystem) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    // The full API registration must also install the Sound global. 'none' names no resource, so
    // both calls give their refusal values.
    Core::RegisterMainLuaApi(L);
    ASSERT_EQ(luaL_dostring(L, "return Sound:GetTrackId(), Sound:PlaySample('none', false)"), 0)
        << lua_tostring(L, -1);
    EXPECT_EQ(lua_tonumber(L, -2), -1.0);
    EXPECT_EQ(lua_tonumber(L, -1), 4294967295.0);
    lua_close(L);
}
