// The program's one top-level window: created in the size and mode the delegate
// asks for, centred on the work area when windowed, switched between windowed and
// fullscreen between frames, and the translation of its events into the engine's
// input, activation, quitting and mode switches.
// Depends on the platform window, the render device, the input state, the
// application and its delegate.
#pragma once

#include "Platform/Window.h"
#include "Platform/WindowEvent.h"

namespace Core {

class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Builds the window; false when there is no display.
    bool Create();
    // Shows the window. Showing activates it: when the window holds the focus at
    // once, the activation (resume, the delegate's OnActivate) runs before this
    // returns; otherwise it arrives later as an event.
    void Show();

    void RequestModeSwitch() { _modeSwitchRequested = true; }
    bool IsModeSwitchRequested() const { return _modeSwitchRequested; }
    // Applies a requested switch; run by the message loop before every frame.
    void ApplyModeSwitch();
    void SetWindowed(bool windowed);
    void SetWindowedSize(int width, int height);
    bool IsWindowed() const { return _windowed != 0; }

    // The window's part of the message loop: one event.
    void HandleEvent(const Platform::WindowEvent& event);

    Platform::Window& GetPlatformWindow() { return _window; }

private:
    void Activate();
    void Deactivate();
    // Centres a window of this client size, and the window manager's frame
    // around it, on the work area.
    void Center(int clientWidth, int clientHeight);

    int _windowed = 1;
    bool _modeSwitchRequested = false;
    bool _deviceBound = false;
    Platform::Window _window;
};

}  // namespace Core
