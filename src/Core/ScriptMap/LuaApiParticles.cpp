// The main Lua API's part of particle effects: the class "Effect" and the functions
// that load and drop effect libraries and report their memory.
#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>
#include <luabind/yield_policy.hpp>

#include "Core/EffectScriptFunctions.h"
#include "Core/LuaApi.h"
#include "Particles/ParticleEffect.h"

namespace Core {
namespace luaApi {

namespace {

float EffectPosX(const ParticleEffect& e) {
    return e.GetPosition().x;
}
float EffectPosY(const ParticleEffect& e) {
    return e.GetPosition().y;
}
void SetEffectPosX(ParticleEffect& e, float x) {
    e.SetPosition(FPoint(x, e.GetPosition().y));
}
void SetEffectPosY(ParticleEffect& e, float y) {
    e.SetPosition(FPoint(e.GetPosition().x, y));
}

}  // namespace

void RegisterParticles(lua_State* L) {
    using namespace luabind;
    module(L)[class_<ParticleEffect, boost::intrusive_ptr<ParticleEffect>>("Effect")
                  .property("posX", &EffectPosX, &SetEffectPosX)
                  .property("posY", &EffectPosY, &SetEffectPosY)
                  .def("Reset", &ParticleEffect::Reset),
              def("LoadEffects", &LuaC::LoadEffects, yield),
              def("LoadEffectsGroup", &LuaC::LoadEffectsGroup, yield),
              def("UnloadEffectsGroup", &LuaC::UnloadEffectsGroup),
              def("GetParticleEffectMemoryInUse", &LuaC::GetParticleEffectMemoryInUse)];
}

}  // namespace luaApi
}  // namespace Core
