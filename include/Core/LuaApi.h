// The main Lua API: the engine's classes, free functions and global objects that
// every script sees, registered once at start-up right after the Lua state has
// been created and before any script runs.
//
// Each subsystem's part of the API lives in one source file of src/Core/ScriptMap,
// LuaApi<Subsystem>.cpp, behind one registration function declared below; a new
// binding goes into the file of the subsystem whose object or function it binds, and
// a new subsystem adds its file, its function here and one call in
// RegisterMainLuaApi. Of the main API, only those files include luabind's
// registration headers.
// luabind needs a class registered after its base class and before a global object
// of it: within a file and, for a class derived from another subsystem's, in the
// order of the calls.
//
// Main thread. Depends on the Lua core (Core/Script.h); the luabind work stays in
// the source files.
#pragma once

struct lua_State;

namespace Core {

// Registers the whole main Lua API in the global table of L, subsystem by
// subsystem in the order of the functions below.
void RegisterMainLuaApi(lua_State* L);

namespace luaApi {

// Settings shared by the widgets of a kind (LuaApiGui.cpp): the free function
// "SetSmoothButtonEnableTime".
void RegisterWidgetSettings(lua_State* L);

// The scripting core, the application and the log (LuaApiCore.cpp): the controller
// classes "ControllerManager", "TControllerFactory" and "IController", "Message" and
// "VariableSet", the free functions of the core ("DbgServerSend", "LuaBreak",
// "GetFTEditBox", "getPeriod", "lerp", "ease", the window-mode switches,
// "StopApplication", the log writers, "Assert"), the application's "os.exit" in
// place of Lua's own, "MessageManager", "TimeMachine", the script threads
// ("LuaThreadManager", "RunLuaThread", "SpawnLuaThread", "Thread", "LuaThread"),
// "Include", and the globals "controlFactory", "kernel", "messageManager",
// "timeMachine" and "luaThreadManager".
void RegisterCore(lua_State* L);

// The screen, layers and widgets (LuaApiGui.cpp): "ScreenImpl", "GUIManager",
// "Widget", "Layer", "FTEditBox" (after its base "Widget"), and the globals "GUI"
// and "Screen".
void RegisterGui(lua_State* L);

// Particle effects (LuaApiParticles.cpp): the class "Effect" and the effect-library
// functions.
void RegisterParticles(lua_State* L);

// The value types (LuaApiValueTypes.cpp): "Spline", "Vector3", "IRect", "FPoint",
// "IPoint" and "Color".
void RegisterValueTypes(lua_State* L);

// Resources (LuaApiResources.cpp): loading resource descriptions, using and
// releasing resources and groups, texture memory.
void RegisterResources(lua_State* L);

// Texts (LuaApiText.cpp): loading text tables and reading texts.
void RegisterText(lua_State* L);

// Sound (LuaApiSound.cpp): the class "SoundSystem" and the global "Sound".
void RegisterSound(lua_State* L);

}  // namespace luaApi

}  // namespace Core
