// Effect loading jobs and the effect functions of the script API.
#include "Core/EffectScriptFunctions.h"

#include "Core/ResourceGroup.h"
#include "Core/ScriptFunctions.h"
#include "Particles/EffectPresets.h"
#include "Particles/ParticleSystem.h"
#include "Utils/Checks.h"

namespace LuaC {

LoadEffectsJob::LoadEffectsJob(const std::string& file, const std::string& group)
    : file_(file), group_(group) {}

// A failed load is reported through Halt with the file's name instead of being returned to the
// caller.
void LoadEffectsJob::Run() {
    if (!EffectPresets::Instance().Load(file_, group_)) {
        Halt("loading effect '" + file_ + "' failed");
    }
}

// Effects loaded without a group go to kCommonGroup.
void LoadEffects(const std::string& file) {
    LoadEffectsGroup(file, kCommonGroup);
}

void LoadEffectsGroup(const std::string& file, const std::string& group) {
    // Loading only queues a job; the presets are loaded when the job runs, not when this call
    // returns.
    QueueScriptJob(Core::JobPtr(new LoadEffectsJob(file, group)));
}

void UnloadEffectsGroup(const std::string& group) {
    EffectPresets::Instance().RemoveGroup(group);
}

// The particle system's total is converted to unsigned, so a total beyond unsigned's range wraps.
unsigned GetParticleEffectMemoryInUse() {
    return unsigned(ParticleSystem::GetTotalMemoryInUse());
}

}  // namespace LuaC
