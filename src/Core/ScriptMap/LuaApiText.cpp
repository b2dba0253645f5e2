// The main Lua API's part of texts: loading text tables into text resources and
// reading texts.
#include <luabind/luabind.hpp>
#include <luabind/yield_policy.hpp>

#include "Core/LuaApi.h"
#include "Core/TextFunctions.h"

namespace Core {
namespace luaApi {

namespace {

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

}  // namespace

void RegisterText(lua_State* L) {
    using namespace luabind;
    module(L)[def("LoadFreeTypeText", &LoadTextTable, yield),
              def("LoadFreeTypeText", &LoadTextTableReload, yield),
              def("ReloadText", &ReloadTextTable, yield), def("ClearTexts", &LuaC::ClearTexts),
              def("GetLocalText", &LuaC::GetLocalText)];
}

}  // namespace luaApi
}  // namespace Core
