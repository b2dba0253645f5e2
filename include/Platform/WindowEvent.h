// The plain events that the platform window delivers; the application turns them
// into the engine's input handling.
#pragma once

#include <cstdint>

namespace Platform {

enum class MouseButton { Left, Right, Middle };

// One step of a mouse wheel, in Windows' wheel units.
constexpr int WHEEL_DELTA = 120;

struct WindowEvent {
    enum class Type {
        Close,        // the window manager asked to close the window
        Destroyed,    // another client destroyed the window: it is gone for good
        DisplayLost,  // the X server ended or the link to it broke: the window is gone
        Activate,     // the window got the keyboard focus
        Deactivate,   // the window lost the keyboard focus
        Exposed,      // part of the window must be repainted
        Resize,       // the client area has a new size: width, height
        Maximize,     // the window manager maximised the window
        MouseMove,    // x, y
        ButtonDown,   // button, x, y
        ButtonUp,     // button, x, y
        Wheel,        // wheelDelta (+120 away from the user, -120 towards), x, y
        KeyDown,      // key (virtual-key code), repeat
        KeyUp,        // key
        Char,         // character (a Unicode code point)
        SysKeyDown,   // key pressed with Alt held (Alt+Enter, Alt+F4 ...), or Alt or F10 itself
        SysKeyUp,     // key released with Alt held
    };

    Type type = Type::Close;
    // Mouse position in client pixels, origin at the top-left corner.
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0;
    int key = 0;
    // A key-down of a key that is already held (auto-repeat).
    bool repeat = false;
    uint32_t character = 0;
    int width = 0;
    int height = 0;
};

}  // namespace Platform
