// The game's part in the engine's life: the engine asks the delegate for the window
// size and mode and the frame-rate divisor, and tells it about start-up, activation,
// the stages of each frame, loading steps, widget-type registration and dropped
// files. Every operation has a default, so a game overrides only what it needs.
// The caller of RunApplication owns the delegate; the engine never destroys it.
#pragma once

#include <string>
#include <vector>

namespace Core {

class EngineAppDelegate {
public:
    virtual ~EngineAppDelegate() = default;

    // Once the application object exists, before start-up.
    virtual void OnPreStart() {}
    // After the message loop ended and OnLoopEnded, before the engine shuts down.
    virtual void OnBeforeShutdown() {}
    // The main window exists and the render device is bound to it; not shown yet.
    virtual void OnWindowCreated() {}
    virtual void OnLoopEnded() {}
    // After the application resumed (window activated) / paused (deactivated).
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Reserved slots: the engine never calls them.
    virtual void OnReserved1() {}
    virtual void OnReserved2(int) {}
    virtual bool IsReserved3() { return false; }

    // Asked once while the window is created; width and height arrive preset to
    // 1024 and 768, the maxima are the largest client size that fits the desktop.
    virtual void GetWindowSize(int maxWidth, int maxHeight, int& width, int& height) {
        (void)maxWidth;
        (void)maxHeight;
        (void)width;
        (void)height;
    }
    // The render device's back buffer has a new size.
    virtual void OnViewportChanged(int backBufferWidth, int backBufferHeight) {
        (void)backBufferWidth;
        (void)backBufferHeight;
    }
    // 1 windowed, 0 fullscreen; arrives preset to 1.
    virtual void GetWindowed(int& windowed) { (void)windowed; }
    virtual void OnEnterFullscreen() {}
    virtual void OnEnterWindowed() {}
    // The frame limiter aims at 60 / divisor frames per second.
    virtual float GetFpsDivisor() { return 1.0f; }

    virtual void OnReserved4() {}
    virtual void OnReserved5(int) {}
    virtual void OnReserved6(int) {}

    // At the start of every frame, after the main-thread tasks.
    virtual void OnFrameStart() {}
    // Every frame, with the frame's scaled time step in seconds.
    virtual void Update(float dt) { (void)dt; }
    // Every frame, once the screen projection is set, before the screen draws.
    virtual void OnBeforeDraw() {}
    // Every frame, after the screen has drawn, before the scene ends.
    virtual void OnAfterDraw() {}

    virtual void OnReserved7() {}
    virtual std::string GetReserved8(int) { return std::string(); }
    virtual void OnReserved9(int, int, int, int) {}
    virtual void OnReserved10(int) {}
    virtual bool IsReserved11(int) { return false; }

    // At every loading step: each frame, each idle pass with pending jobs and
    // between the items of long loads.
    virtual void OnLoadingStep() {}
    // Once, when start-up has finished and the application is running.
    virtual void OnStarted() {}
    // Once, after the first loading step; a game runs its start script here.
    virtual void OnAfterStart() {}

    virtual void OnReserved12() {}

    // Once during start-up, after the stock widget types are registered.
    virtual void RegisterWidgetTypes() {}
    // Files dropped on the window, as UTF-8 names.
    virtual void OnFilesDropped(std::vector<std::string>& files) { (void)files; }
    virtual std::string GetLanguage() { return "en"; }
};

}  // namespace Core
