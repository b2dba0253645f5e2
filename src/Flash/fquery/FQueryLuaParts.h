// The pieces of the Lua class "fQueryObject": each adds its methods to the class
// before BindFQuery registers it.
// Main thread only. Depends on fquery selections and luabind.
#pragma once

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/fquery/fquery.h"

namespace fquery_lua {

using SelectionClass = luabind::class_<fquery::FQuerySelector>;

// True unless the value is absent, nil or false: whether a callback was given, and
// the truth of a callback's result.
inline bool LuaTruth(const luabind::object& value) {
    lua_State* L = value.interpreter();
    if (L == nullptr) {
        return false;
    }
    value.push(L);
    const bool truth = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return truth;
}

// Building, changing, reading, per-element setters, queries and tree editing.
void AddSelectionMethods(SelectionClass& selection);
// Binding, unbinding, sending, values and queries; the event classes, the handler
// table and the touch event-name constants.
void AddEventMethods(SelectionClass& selection);
luabind::scope EventClasses();
void SetHandlerTable(lua_State* L);
void SetTouchConstants(lua_State* L);
// "button", "press" and "anchor": the base UI behaviours with their callbacks.
void AddUIBehaviourMethods(SelectionClass& selection);
// "checkbox", "toggleButton" and "radio".
void AddValueBehaviourMethods(SelectionClass& selection);
// "scroller".
void AddScrollerMethods(SelectionClass& selection);

}  // namespace fquery_lua
