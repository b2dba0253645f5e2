// Lua registration of the sound system: the class "SoundSystem" over the audio manager
// and the global "Sound". The application's Lua API registration calls these in its
// order (the class with the other classes, the global with the other globals).
//
// Depends on the audio manager; the luabind work stays in the source file.
#pragma once

struct lua_State;

namespace MM {

// The class "SoundSystem" and its methods.
void BindSoundSystem(lua_State* L);
// The global "Sound": the engine's audio manager.
void BindSoundGlobal(lua_State* L);

}  // namespace MM
