// The engine side of the free functions that scripts call: numeric helpers, resource
// uploads and releases, checks raised by scripts, finding an edit box, and queueing
// the job that a loading function makes the calling script thread wait for.
//
// Main thread only. Depends on the checks, the log, the application services, the
// resource manager, the layer registry, the script threads and their time machines;
// free of luabind, so
// that the bodies can be called and tested without the bindings. Work that may take
// long pauses the application's frame timer, so that it does not count as the next
// frame's step. The window-mode toggle, StopApplication and ExitApplication are the
// application's own (src/Core/App).
#pragma once

#include <string>

#include "Core/JobBase.h"

namespace GUI {
class FTEditBox;
}

namespace LuaC {

// a minus the whole multiples of b: the remainder of a by b with the sign of a.
// With b equal to 0 there is no multiple to remove and a is returned.
float getPeriod(float a, float b);

// a for t <= 0, b for t >= 1, else a + (b - a) * t.
float lerp(float a, float b, float t);

// A curve from 0 at t = 0 to 1 at t = 1 that accelerates over [0, accel], runs
// linearly, and decelerates over [1 - decel, 1]; accel + decel above 1 are scaled
// down to 1. t is not clamped.
float ease(float t, float accel, float decel);

// Asks the main window to switch between windowed and fullscreen mode before the
// next frame ("SetWindowedMode" and "SetFullscreenMode" are both this toggle).
void ToggleWindowMode();
// Ends the process at once, without the orderly shutdown.
void StopApplication();
// Ends the process at once with the exit status, as StopApplication does (the
// scripts' os.exit).
[[noreturn]] void ExitApplication(int status);

// Deferred use (mode 2) of every resource registered under the name, of any type,
// or of the resource group of that name; the releases undo them. Unknown names do
// nothing.
void UploadResource(const std::string& name);
void ReleaseResource(const std::string& name);
void UploadResourceGroup(const std::string& name);
void ReleaseResourceGroup(const std::string& name);

// A failed check raised by a script: titled "Assersion failed", or by the script's
// message when it gives one; the report's message is "expr".
void ScriptAssert(bool expr);
void ScriptAssert(bool expr, const std::string& message);

// The edit box of that name in the loaded layer of that name; null when the layer
// (reported by the layer registry) or the widget is missing, or the widget is of
// another class.
GUI::FTEditBox* GetFTEditBox(const std::string& layerName, const std::string& widgetName);

// Queues the job in the time machine of the calling script thread, which runs it
// right after the thread has suspended; the script goes on at the thread's next
// step. Outside a script thread the check "thread != NULL" fails, nothing is queued
// and false is returned. The Lua binding suspends the caller afterwards.
bool QueueScriptJob(const Core::JobPtr& job);

// Reads a resource description file through the application's resource factory.
class LoadResourceJob : public Core::JobBase {
public:
    explicit LoadResourceJob(const std::string& file) : _file(file) {}
    void Run() override;

private:
    std::string _file;
};

// "LoadResource": queues a LoadResourceJob for the calling script thread.
void LoadResource(const std::string& file);

// Reads the text fields of an SWL movie clip as text styles and text resources
// through the application's resource factory.
class LoadFontsSwlJob : public Core::JobBase {
public:
    explicit LoadFontsSwlJob(const std::string& file) : _file(file) {}
    void Run() override;

private:
    std::string _file;
};

// "LoadFontsSwl": queues a LoadFontsSwlJob for the calling script thread.
void LoadFontsSwl(const std::string& file);

}  // namespace LuaC
