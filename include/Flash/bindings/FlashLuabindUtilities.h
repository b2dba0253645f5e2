// The display list's Lua utilities, registered in the global namespace by the
// stage-widget registration (BindFlashStageWidget), after the display-list
// classes of the table "flash", which they refer to.
//
// BindFlashLuabindUtilities: the classes "ScrollingContainer" (base "Sprite" of
// "flash") and "KineticScroller" (a plain value that does not keep its scrolling
// container alive, and refuses every use once the container is gone); the creation
// functions "CreateFlashSprite", "CreateFlashParticleEffect",
// "CreateFlashScrollingContainer", "CreateFlashClipContainer", "CreateFlashObject"
// and the deprecated "createFlashParticleEffect" and
// "createFlashScrollingContainer"; the library registry's "SetFlashSourcePath",
// "AddFlashSource" and "LoadFlashSources"; "getTextFieldContentMetrics" and
// "DisplayObjectHash".
//
// A created object reaches Lua as a counted value: it stays alive, in a display
// list or not, until Lua collects the value.
// Main thread only. Depends on the display-list classes, the scrolling container,
// the library registry, the source-list readers, the text layout cache and luabind.
#pragma once

struct lua_State;

void BindFlashLuabindUtilities(lua_State* L);
