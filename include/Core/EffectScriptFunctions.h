// The effect side of the script functions: the job that loads an effect library for
// a suspended script thread, and the functions that queue it, drop a group's presets
// and report the particle memory.
//
// Main thread only. Depends on the effect presets, the particle systems and the
// script job queue; free of luabind.
#pragma once

#include <cstddef>
#include <string>

#include "Core/JobBase.h"

namespace LuaC {

// Loads the library into the group; a failed load is reported with
// "loading effect '<file>' failed".
class LoadEffectsJob : public Core::JobBase {
public:
    LoadEffectsJob(const std::string& file, const std::string& group);
    void Run() override;

private:
    std::string file_;
    std::string group_;
};

// Queue the job in the calling script thread ("LoadEffects" uses the group "Common").
void LoadEffects(const std::string& file);
void LoadEffectsGroup(const std::string& file, const std::string& group);
void UnloadEffectsGroup(const std::string& group);
// Bytes held by every particle system, presets and running copies.
unsigned GetParticleEffectMemoryInUse();

}  // namespace LuaC
