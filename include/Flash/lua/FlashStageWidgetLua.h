// The display list's Lua API. BindFlashStageWidget is its one entry: the
// application's RegisterLuaApi calls it right after the main Lua API, and it runs
// the display list's registrations in their order (the display classes, the tweens,
// the curves and splines, the global utilities, fquery) and the widget class last.
// Main thread only, under the Lua lock. Depends on the stage widget, the
// registrations it runs and luabind.
#pragma once

#include <functional>
#include <string>

struct lua_State;

// Registers the display list's Lua API (first its classes in the module table
// "flash") and then the class "FlashWidget".
void BindFlashStageWidget(lua_State* L);
// The display-object classes of the module table "flash": "DisplayObject",
// "Sprite", "MovieClip", "Text", "RasterSprite", "ParticleEffect",
// "CustomDrawOperation", "FlashClipContainer".
void BindFlashDisplayObjects(lua_State* L);

// Told the name of each registration BindFlashStageWidget runs, before it runs
// (for tests of their order); an empty observer tells no one.
using FlashRegistrationObserver = std::function<void(const std::string& name)>;
void SetFlashRegistrationObserver(FlashRegistrationObserver observer);
