// The running program: RunApplication builds the single application object, starts
// it, runs the message loop and shuts the engine down when the loop ends.
//
// ApplicationBase owns the frame timer and counters, the pause flag, the key
// bindings and the main-thread task queue; Application (the platform's application)
// adds the main window and the message loop. The game takes part through its
// EngineAppDelegate. While it lives, the application is the application services
// that the engine's lower layers call.
// Depends on the log, the async working queue, the controllers, the input state,
// the application services, the platform window and the timer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/ApplicationServices.h"
#include "Core/FrameRate.h"
#include "Core/KeyMap.h"
#include "Core/MainThreadQueue.h"
#include "Core/Timer.h"

class ResourceFactory;

namespace Core {

class EngineAppDelegate;
class MainWindow;

class ApplicationBase : public ApplicationServices {
public:
    // Installs the new application as the application services; destruction
    // removes it.
    ApplicationBase();
    ~ApplicationBase() override;
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // Pausing pauses the background jobs; resuming resumes them and restarts the frame
    // timer, so that the paused time is no frame step. A call that does not change
    // the flag does nothing.
    void SetPaused(bool paused);
    bool IsPaused() const override { return _paused; }

    // Queues a callable for the start of the next frame; callable from any thread.
    void PostToMainThread(std::function<void()> task) override;
    void RunMainThreadTasks();

    // One frame: tasks, timing, loading, the game's update, controllers, drawing.
    void Update();
    void Draw();
    // Idles until the frame period is over, using the time for background
    // completions while any job is pending.
    void LimitFrameRate();
    // The per-frame loading step: up to 4 completions, then the delegate's hook.
    void AsyncStep();
    // The loading step that long loads call between their items.
    void LoadingStep() override;
    // Brackets blocking work that must not count into the next frame's time step.
    void PauseFrameTimer() override { _frameTimer.Pause(); }
    void ResumeFrameTimer() override { _frameTimer.Resume(); }

    void Shutdown();

    Timer& GetFrameTimer() { return _frameTimer; }
    int GetFramesPerSecond() const { return _frames.FramesPerSecond(); }
    // The raw time the latest frame measured and the latest idle pass, in seconds.
    float GetLastFrameTime() const { return _lastFrameTime; }
    float GetIdleTime() const { return _idleTime; }
    // The Lua code bound to a virtual-key code; empty for unbound keys and codes
    // outside 0 to 90.
    const std::string& GetKeyScript(int key) const;
    // Runs the Lua code bound to the key, if any.
    void RunKeyScript(int key);

protected:
    // The engine's part of start-up, once the window is shown.
    void OnStarted();
    // The engine's Lua classes, functions and globals, on the new Lua state.
    virtual void RegisterLuaApi();
    // The engine's widget types, before the game's delegate registers its own.
    virtual void RegisterTypes();
    void ReadKeyMap();

    bool _paused;
    Timer _frameTimer;
    FrameCounter _frames;
    KeyScripts _keyScripts;
    float _lastFrameTime;
    float _idleTime;
    MainThreadQueue _tasks;
    // Installed as the global resource factory while the application lives.
    std::unique_ptr<ResourceFactory> _resourceFactory;
};

class Application : public ApplicationBase {
public:
    Application();
    ~Application() override;

    // Creates and shows the window and starts the engine; false when the window
    // cannot be created (no display).
    bool Start();
    // Runs until the quit message arrives; destroys the main window before it returns.
    void MainLoop();

    // Ends the process at once with the exit status, without the shutdown phase and
    // without the static destructors; the log is written out and the C streams are
    // flushed first. Callable from any thread: a second termination signal ends the
    // process through it, with 128 + the signal's number (Platform/QuitMessage.h).
    [[noreturn]] static void RequestQuit(int status = 0);
    // The status with which a lost display (the X server ended, or the link to it
    // broke) ends the program, as the window's close does, with a logged error.
    static constexpr int kDisplayLostStatus = 1;
    // Switches between windowed and fullscreen before the next frame.
    void RequestModeToggle();

    MainWindow* GetMainWindow() const { return _mainWindow.get(); }
    bool IsRunning() const { return _running; }

protected:
    // The stock widget types, then "VideoWidget".
    void RegisterTypes() override;

private:
    std::unique_ptr<MainWindow> _mainWindow;
    bool _running;
};

// The application while one exists, else null.
extern ApplicationBase* appInstance;
// The delegate handed to RunApplication; never cleared.
extern EngineAppDelegate* appDelegate;

// The delegate to call: the game's, or one with the defaults before there is one.
EngineAppDelegate& Delegate();

// The title of the main window; the program sets it before RunApplication.
std::string& WindowTitle();

}  // namespace Core

// The whole life of the engine for the given delegate; returns after shutdown.
void RunApplication(Core::EngineAppDelegate* delegate);
