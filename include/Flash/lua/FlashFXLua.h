// The Lua side of the tweens, registered in the global namespace by the
// stage-widget registration (BindFlashStageWidget), after the display list's
// classes.
//
// BindFlashFX: the classes "FX" (combinator trees), "FXProp" (a property of one
// display object), "FXEffect" and "Interp" (curves) with their operators and the
// methods "update" and "eval"; the functions that build and run trees ("FX",
// "StopFX", "KillFX", "StopAllFX", "seq", "par", "atmost", "wait", "sleep", "fix",
// "fixWith", "with", "withLayer", "discard", "effect", "set"), the fourteen
// property factories, the effect and curve makers, and the globals "fxzero" and
// "fxone". The curve composition "ease" (f, g) joins the main Lua API's
// "ease" (t, accel, decel) as a second overload of the same global.
//
// BindFlashFXSplines: timed spline paths ("CreateSpline", the method "addKey",
// "fxspline"), the sine curve "sin", the easing curves (33 shared global curve
// objects and the parameterised Back, Bounce and Elastic functions), the empty
// class "ICustomTransform" and the Lua-call step "lua" in its two forms.
//
// Empty results (a tree that finished, a refused combination) reach Lua as nil,
// and nil passed where an fx object is expected counts as none. Depends on the
// fx combinators, effects, properties and curves, the registry and luabind.
#pragma once

struct lua_State;

void BindFlashFX(lua_State* L);
void BindFlashFXSplines(lua_State* L);
