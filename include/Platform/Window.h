// The program's top-level window on X11: creation, showing, windowed and fullscreen
// mode, the work area, the cursor and the events the window receives.
// Xlib stays inside the platform layer: this header hands out native handles only
// as opaque values for the EGL binding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/WindowEvent.h"

namespace Platform {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Widths of the window manager's frame around the client area (0 without a frame).
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The desktop area not taken by panels (_NET_WORKAREA), else the whole screen.
    // False when there is no display.
    static bool GetWorkArea(ScreenArea& area);
    // The size of the default screen; false when there is no display.
    static bool GetScreenSize(int& width, int& height);

    // Opens the display and creates the (unmapped) window with the given client size,
    // or covering the screen when fullscreen. False when there is no display.
    bool Create(const std::string& title, int width, int height, bool fullscreen);
    // False before Create, after Destroy, and from the Destroyed event on, when
    // another client destroyed the window, or the DisplayLost event on: the calls
    // below then leave it alone. Each of them asks first whether the connection to
    // the display is lost and sends the display nothing once it is (Destroy only
    // frees what the process holds); a loss seen so comes as the DisplayLost event.
    bool IsCreated() const;
    // Maps the window, waits briefly until the server has mapped it, and gives it
    // the keyboard focus. True when the window is active then (it holds the
    // focus); that activation comes as no event. When a window manager gives the
    // focus later, an Activate event follows as usual.
    bool Show();
    void Destroy();

    // Switches between a fixed-size framed window and a fullscreen one
    // (_NET_WM_STATE_FULLSCREEN); the new size arrives as a Resize event.
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    // Sets the client size of the windowed mode; the window cannot be resized by
    // dragging.
    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    void Move(int x, int y);
    FrameExtents GetFrameExtents() const;
    // Raises the window and gives it the keyboard focus.
    void Focus();

    void SetCursorVisible(bool visible);

    // Takes the next event without blocking; false when none is waiting. Once the
    // connection to the display is lost, the next event is DisplayLost (events not
    // taken yet are dropped), and none follows it.
    bool PollEvent(WindowEvent& event);
    // Waits up to timeoutMs milliseconds for the next event.
    bool WaitEvent(WindowEvent& event, int timeoutMs);

    // Whether the connection to the display is lost (the server ended, or the link
    // to it broke), seen at once without waiting; true for good once it is.
    // Rendering asks before it presents a frame: a frame sent over a lost
    // connection can keep the driver busy for many seconds.
    bool IsDisplayLost() const;

    // The X display (Display*) and window id, for binding a rendering surface.
    void* NativeDisplay() const;
    uintptr_t NativeWindow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
