// The main Lua API's part of resources: reading resource descriptions and the text
// fields of SWL clips, using and releasing resources and groups, and the memory in
// use of textures and streaming animations.
#include <luabind/luabind.hpp>
#include <luabind/yield_policy.hpp>

#include "Core/LuaApi.h"
#include "Core/ResourceFactory.h"
#include "Core/ScriptFunctions.h"

namespace Core {
namespace luaApi {

void RegisterResources(lua_State* L) {
    using namespace luabind;
    module(L)[def("LoadResource", &LuaC::LoadResource, yield),
              def("LoadFontsSwl", &LuaC::LoadFontsSwl, yield),
              def("GetTextureMemoryInUse", &::GetTextureMemoryInUse),
              def("GetTextureMemoryInUseByGroup", &::GetTextureMemoryInUseByGroup),
              def("GetStreamingAnimationMemoryInUse", &::GetStreamingAnimationMemoryInUse),
              def("GetStreamingAnimationMemoryInUseByGroup",
                  &::GetStreamingAnimationMemoryInUseByGroup),
              def("UploadResource", &LuaC::UploadResource),
              def("ReleaseResource", &LuaC::ReleaseResource),
              def("UploadResourceGroup", &LuaC::UploadResourceGroup),
              def("ReleaseResourceGroup", &LuaC::ReleaseResourceGroup)];
}

}  // namespace luaApi
}  // namespace Core
