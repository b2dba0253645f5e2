// The fquery Lua API, registered in the global namespace by the stage-widget
// registration (BindFlashStageWidget), last, after the display list's utilities:
// the selection factory "fQuery" and its alias "_" (the same function value), and
// the selection class "fQueryObject".
//
// "fQuery" () selects the current object (or nothing), (boolean) nothing,
// (path) the objects the path reaches from the current object, (path, root) the
// same from root, (display object or nil) that object (or nothing). Every
// selection a call returns as a new value is owned by Lua; methods that change a
// selection (and the per-element setters) return the very value they were called
// on. Display objects cross as the values of the display classes of "flash".
// Main thread only, under the Lua lock. Depends on fquery selections and luabind.
#pragma once

struct lua_State;

void BindFQuery(lua_State* L);
