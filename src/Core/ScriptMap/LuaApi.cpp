// Registration of the main Lua API: controllers, the scripting core's classes, the
// value types and the free functions, then the global objects.
#include "Core/LuaApi.h"

#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>
#include <luabind/yield_policy.hpp>

#include "Core/ControllerManager.h"
#include "Core/EffectScriptFunctions.h"
#include "Core/Log.h"
#include "Core/ResourceFactory.h"
#include "Core/ScriptBindings.h"
#include "Core/ScriptFunctions.h"
#include "Core/TextFunctions.h"
#include "Core/VarlistObjectFactory.h"
#include "LuaApiParts.h"
#include "MM/SoundBindings.h"
#include "Particles/ParticleEffect.h"

namespace Core {

namespace {

// The factory's result is shared with Lua: a controller that the script never hands
// to the manager is freed with its last Lua reference.
boost::intrusive_ptr<IController> CreateController(const ControllerFactory& factory,
                                                   const std::string& type,
                                                   VariableSet& variables) {
    return boost::intrusive_ptr<IController>(factory.Create(type, variables));
}

// Hooks of a remote debugger that this engine does not have; scripts may call them.
void DbgServerSend(const luabind::object&) {}
void LuaBreak() {}

void AssertTrue(bool expr) {
    LuaC::ScriptAssert(expr);
}
void AssertWithTitle(bool expr, const std::string& message) {
    LuaC::ScriptAssert(expr, message);
}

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

void BindEffects(lua_State* L) {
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

// The loading functions suspend the calling script thread (yield policy); the job
// runs right after the suspension.
void LoadTextTable(const std::string& file) {
    LuaC::LoadFreeTypeText(file, false);
}
void LoadTextTableReload(const std::string& file, bool reload) {
    LuaC::LoadFreeTypeText(file, reload);
}
void ReloadTextTable(const std::string& file) {
    LuaC::LoadFreeTypeText(file, true);
}

void BindControllers(lua_State* L) {
    using namespace luabind;
    module(L)[class_<ControllerManager>("ControllerManager")
                  .def("addController", &ControllerManager::addController),
              class_<ControllerFactory>("TControllerFactory").def("Create", &CreateController),
              class_<IController, boost::intrusive_ptr<IController>>("IController")];
}

void BindFunctions(lua_State* L) {
    using namespace luabind;
    module(L)[def("DbgServerSend", &DbgServerSend), def("LuaBreak", &LuaBreak),
              def("LoadResource", &LuaC::LoadResource, yield),
              def("GetTextureMemoryInUse", &::GetTextureMemoryInUse),
              def("GetTextureMemoryInUseByGroup", &::GetTextureMemoryInUseByGroup),
              def("UploadResource", &LuaC::UploadResource),
              def("ReleaseResource", &LuaC::ReleaseResource),
              def("UploadResourceGroup", &LuaC::UploadResourceGroup),
              def("ReleaseResourceGroup", &LuaC::ReleaseResourceGroup),
              def("getPeriod", &LuaC::getPeriod), def("lerp", &LuaC::lerp),
              def("ease", &LuaC::ease), def("SetWindowedMode", &LuaC::ToggleWindowMode),
              def("SetFullscreenMode", &LuaC::ToggleWindowMode),
              def("StopApplication", &LuaC::StopApplication), def("WriteMessage", &::WriteMessage),
              def("WriteDebugMessage", &::WriteDebugMessage), def("WriteError", &::WriteError),
              def("Assert", &AssertTrue), def("Assert", &AssertWithTitle),
              def("LoadFreeTypeText", &LoadTextTable, yield),
              def("LoadFreeTypeText", &LoadTextTableReload, yield),
              def("ReloadText", &ReloadTextTable, yield), def("ClearTexts", &LuaC::ClearTexts),
              def("GetLocalText", &LuaC::GetLocalText)];
}

}  // namespace

void RegisterMainLuaApi(lua_State* L) {
    BindControllers(L);
    luaApi::BindScreen(L);
    luaApi::BindGui(L);
    BindEffects(L);
    Script::BindMessages(L);
    luaApi::BindValueTypes(L);
    BindFunctions(L);

    MM::BindSoundSystem(L);
    Script::BindMessageManagerAndTimeMachine(L);
    Script::BindThreads(L);

    luaApi::BindScreenGlobals(L);
    MM::BindSoundGlobal(L);
    luabind::globals(L)["controlFactory"] = &GetControllerFactory();
    luabind::globals(L)["kernel"] = &ControllerManager::Instance();
    Script::BindScriptGlobals(L);
}

}  // namespace Core
