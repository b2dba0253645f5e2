// The pieces of the Lua class "fQueryObject": each adds its methods to the class
// before BindFQuery registers it.
// Main thread only. Depends on fquery selections and luabind.
#pragma once

#include <luabind/luabind.hpp>

#include "Flash/fquery/fquery.h"

namespace fquery_lua {

using SelectionClass = luabind::class_<fquery::FQuerySelector>;

// Building, changing, reading, per-element setters, queries and tree editing.
void AddSelectionMethods(SelectionClass& selection);
// Binding, unbinding, sending, values and queries; the event classes, the handler
// table and the touch event-name constants.
void AddEventMethods(SelectionClass& selection);
luabind::scope EventClasses();
void SetHandlerTable(lua_State* L);
void SetTouchConstants(lua_State* L);
// "scroller".
void AddScrollerMethods(SelectionClass& selection);

}  // namespace fquery_lua
