// The state of the mouse and keyboard as the main window reports it, and the hand-
// over of input to whatever receives it (the screen): mouse positions converted to
// logical screen coordinates (origin bottom left, y up), presses, wheel steps, keys
// and characters. Main thread only.
// Depends on the application services (the pause flag) and the render device's
// screen viewport.
#pragma once

#include "Utils/FRect.h"
#include "Utils/IPoint.h"

namespace Core {

// What the input state hands input to; the screen implements it.
class InputReceiver {
public:
    virtual ~InputReceiver() = default;
    virtual void MouseDown(const IPoint& position) = 0;
    virtual void MouseUp(const IPoint& position) = 0;
    virtual void MouseMove(const IPoint& position) = 0;
    // +1 one wheel step away from the user, -1 towards.
    virtual void MouseWheel(int step) = 0;
    // Negative: a pressed key (minus its virtual-key code); positive: a character.
    virtual void KeyPress(int code) = 0;
    // The buttons were released behind the receiver's back (deactivation).
    virtual void MouseCancel() = 0;
    virtual void Deactivate() = 0;
};

}  // namespace Core

class InputState {
public:
    static constexpr int KEY_COUNT = 255;
    // Wheel units of one step.
    static constexpr int WHEEL_STEP = 120;

    InputState();

    // The engine's input state.
    static InputState& Instance();

    // Input goes to this receiver (none: input only updates the state).
    void SetReceiver(Core::InputReceiver* receiver);

    // Mouse position in window pixels (origin top left).
    void MouseMove(int x, int y);
    void LeftDown();
    void LeftUp();
    void RightDown();
    void RightUp();
    // Accumulates wheel units and sends one step per 120; not stopped by the pause.
    void Wheel(int delta);
    void OnKeyOrChar(int code);
    void SetKeyDown(int key, bool down);
    bool IsKeyDown(int key) const;
    // Both buttons up; the receiver hears MouseCancel even while paused.
    void ReleaseAll();
    void Deactivate();

    // Window pixels to logical screen coordinates through the render device's
    // screen viewport.
    IPoint WindowToScreen(int x, int y) const;
    // The conversion itself: viewport is where the logical screen (width x height)
    // lies in the back buffer, in pixels.
    static IPoint WindowToScreen(int x, int y, const FRect& viewport, int width, int height);

    IPoint GetMousePosition() const { return IPoint(_mouseX, _mouseY); }
    bool IsLeftButtonDown() const { return _leftDown; }
    bool IsRightButtonDown() const { return _rightDown; }

private:
    bool Paused() const;
    void Press(bool& flag);
    void Release(bool& flag);

    int _mouseX;
    int _mouseY;
    bool _leftDown;
    bool _rightDown;
    bool _keyDown[KEY_COUNT];
    int _wheel;
    Core::InputReceiver* _receiver;
};
