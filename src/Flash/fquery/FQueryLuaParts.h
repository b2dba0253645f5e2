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
// "scroller".
void AddScrollerMethods(SelectionClass& selection);

}  // namespace fquery_lua
