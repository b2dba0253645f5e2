// The input state and its hand-over to the receiver.
#include "Core/InputState.h"

#include <algorithm>
#include <cmath>

#include "Core/ApplicationServices.h"
#include "Render/RenderDeviceInterface.h"

// Starts with the pointer at the origin, both buttons up, no wheel remainder and no receiver; the
// fill then marks every key up.
InputState::InputState()
    : _mouseX(0), _mouseY(0), _leftDown(false), _rightDown(false), _wheel(0), _receiver(nullptr) {
    std::fill(std::begin(_keyDown), std::end(_keyDown), false);
}

// One function-local instance, built on the first call.
InputState& InputState::Instance() {
    static InputState inputState;
    return inputState;
}

// A null receiver stops all forwarding, but positions, button flags and the wheel remainder are
// still tracked.
void InputState::SetReceiver(Core::InputReceiver* receiver) {
    _receiver = receiver;
}

// False when no application services are installed, so input is never held back then.
bool InputState::Paused() const {
    return Core::IsApplicationPaused();
}

// While paused even the stored position stays as it was, so the next press reports the last
// position seen before the pause.
void InputState::MouseMove(int x, int y) {
    if (Paused()) {
        return;
    }
    const IPoint position = WindowToScreen(x, y);
    _mouseX = position.x;
    _mouseY = position.y;
    if (_receiver != nullptr) {
        _receiver->MouseMove(position);
    }
}

// A press of a button already down is ignored, so the receiver gets one MouseDown per press, at
// the stored position rather than a fresh one.
void InputState::Press(bool& flag) {
    if (Paused() || flag) {
        return;
    }
    flag = true;
    if (_receiver != nullptr) {
        _receiver->MouseDown(GetMousePosition());
    }
}

// Mirrors Press: only a button that is down sends MouseUp, so a release with no press before it is
// dropped.
void InputState::Release(bool& flag) {
    if (Paused() || !flag) {
        return;
    }
    flag = false;
    if (_receiver != nullptr) {
        _receiver->MouseUp(GetMousePosition());
    }
}

// The receiver does not tell the buttons apart; widgets that must ask
// IsRightButtonDown.
void InputState::LeftDown() {
    Press(_leftDown);
}

void InputState::LeftUp() {
    Release(_leftDown);
}

void InputState::RightDown() {
    Press(_rightDown);
}

void InputState::RightUp() {
    Release(_rightDown);
}

// Not held back by a pause. The remainder is kept, with its sign, across calls: a delta of two and
// a half steps pays out two +1 calls and keeps the half step for the next delta.
void InputState::Wheel(int delta) {
    // Wide enough that no series of deltas overflows before it is paid out.
    _wheel = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(_wheel) + delta, -(1LL << 30), 1LL << 30));
    while (_wheel >= WHEEL_STEP) {
        _wheel -= WHEEL_STEP;
        if (_receiver != nullptr) {
            _receiver->MouseWheel(1);
        }
    }
    while (_wheel <= -WHEEL_STEP) {
        _wheel += WHEEL_STEP;
        if (_receiver != nullptr) {
            _receiver->MouseWheel(-1);
        }
    }
}

void InputState::OnKeyOrChar(int code) {
    if (!Paused() && _receiver != nullptr) {
        _receiver->KeyPress(code);
    }
}

// Keys outside 0 to KEY_COUNT-1 are ignored; the flags are kept even while paused.
void InputState::SetKeyDown(int key, bool down) {
    if (key >= 0 && key < KEY_COUNT) {
        _keyDown[key] = down;
    }
}

bool InputState::IsKeyDown(int key) const {
    return key >= 0 && key < KEY_COUNT && _keyDown[key];
}

// Drops both buttons without any MouseUp and tells the receiver MouseCancel instead; this runs
// even while paused.
void InputState::ReleaseAll() {
    _leftDown = false;
    _rightDown = false;
    if (_receiver != nullptr) {
        _receiver->MouseCancel();
    }
}

void InputState::Deactivate() {
    if (!Paused() && _receiver != nullptr) {
        _receiver->Deactivate();
    }
}

namespace {

// Truncation towards zero that stays defined for values no int can hold.
int TruncateToInt(float value) {
    // 2147483520 is the largest float below 2^31; the negated test also sends NaN and infinities
    // into the clamped branch.
    if (!(std::fabs(value) < 2147483520.0f)) {
        return std::isnan(value) ? 0 : (value < 0.0f ? -2147483520 : 2147483520);
    }
    return static_cast<int>(value);
}

}  // namespace

// Flips y: the viewport's first row maps to the bottom. With viewport 0..800 by 0..600 and screen
// 1024 by 768, window (400, 0) gives x = 1024*400/800 = 512 and dy = 599, so y = 768*599/600 =
// 766. The product width*dx is taken in long long so that it cannot overflow int.
IPoint InputState::WindowToScreen(int x, int y, const FRect& viewport, int width, int height) {
    const float viewWidth = viewport.xEnd - viewport.xStart;
    const float viewHeight = viewport.yEnd - viewport.yStart;
    if (!(viewWidth > 0.0f) || !(viewHeight > 0.0f)) {
        return IPoint(0, 0);  // no screen shown yet
    }
    const long long dx = static_cast<long long>(x) - TruncateToInt(viewport.xStart);
    const int dy = TruncateToInt((viewHeight - 1.0f) - (static_cast<float>(y) - viewport.yStart));
    return IPoint(
        TruncateToInt(static_cast<float>(width * dx) / viewWidth),
        TruncateToInt(static_cast<float>(static_cast<long long>(height) * dy) / viewHeight));
}

// Reads the viewport and size from Render::device, which must be set before any mouse input
// arrives.
IPoint InputState::WindowToScreen(int x, int y) const {
    Render::RenderDeviceInterface& device = *Render::device;
    return WindowToScreen(x, y, device.GetScreenViewportRect(), device.GetWidth(),
                          device.GetHeight());
}
