// The main Lua API's part of sound: the class "SoundSystem" over the audio manager
// and the global "Sound".
#include <cstdint>
#include <string>

#include <luabind/luabind.hpp>

#include "Core/LuaApi.h"
#include "MM/AudioManager.h"

namespace Core {
namespace luaApi {

namespace {

using MM::AudioManager;

// Lua receives the id as an unsigned 32-bit number: a refused play is 4294967295.
uint32_t PlaySampleFromLua(AudioManager& manager, const std::string& name, bool loop) {
    // PlaySample receives 1.0f for both of its last two arguments. The cast gives Lua a value
    // between 0 and 4294967295, so a negative result never reaches a script as a negative number.
    return static_cast<uint32_t>(manager.PlaySample(name, loop, 1.0f, 1.0f));
}

// Passes every script argument through unchanged. The int result reaches Lua as it is, without the
// unsigned cast that PlaySample gets, so a negative value stays negative.
int PlayTrackFromLua(AudioManager& manager, const std::string& name, bool loop, float volume,
                     float pitch) {
    return manager.PlayTrack(name, loop, volume, pitch);
}

// ChangeTrack is bound twice under one name, and luabind picks the binding by argument count. With
// a name and a time, the position is 0. With a third number, that number is the position, as in
// ChangeTrackAtFromLua.
void ChangeTrackFromLua(AudioManager& manager, const std::string& name, float time) {
    manager.ChangeTrack(name, time, 0.0f);
}

void ChangeTrackAtFromLua(AudioManager& manager, const std::string& name, float time,
                          float position) {
    manager.ChangeTrack(name, time, position);
}

}  // namespace

void RegisterSound(lua_State* L) {
    using namespace luabind;
    module(L)[class_<AudioManager>("SoundSystem")
                  .def("PlaySample", &PlaySampleFromLua)
                  .def("PlayTrack", &PlayTrackFromLua)
                  .def("SetSoundVolume", &AudioManager::SetSoundVolume)
                  .def("SetMusicVolume", &AudioManager::SetMusicVolume)
                  .def("SetAmbienceVolume", &AudioManager::SetAmbienceVolume)
                  .def("Stop", &AudioManager::Stop)
                  .def("StopSample", &AudioManager::StopSample)
                  .def("SetPause", &AudioManager::SetPause)
                  .def("SetPauseSample", &AudioManager::SetPauseSample)
                  .def("Fade", &AudioManager::Fade)
                  .def("FadeSample", &AudioManager::FadeSample)
                  .def("FadeOutTrack", &AudioManager::FadeOutTrack)
                  .def("FadeInTrack", &AudioManager::FadeInTrack)
                  .def("StopTrack", &AudioManager::StopTrack)
                  .def("FadeOutAllSample", &AudioManager::FadeOutAllSample)
                  .def("ChangeTrack", &ChangeTrackFromLua)
                  .def("ChangeTrack", &ChangeTrackAtFromLua)
                  .def("GetTrackId", &AudioManager::GetTrackId)];

    // This line must run after the class registration, because luabind can only wrap a pointer to
    // a class it already knows. The global holds a plain pointer to the singleton, which Lua never
    // frees.
    luabind::globals(L)["Sound"] = &AudioManager::Instance();
}

}  // namespace luaApi
}  // namespace Core
