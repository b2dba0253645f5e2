// Reads the pointer from the input state for the widgets: the one place in the
// widget layer that asks the input state, so that widgets stay free of the screen.
#include "GUI/PointerState.h"

#include "Core/InputState.h"

namespace GUI {

bool IsRightButtonHeld() {
    return InputState::Instance().IsRightButtonDown();
}

IPoint PointerPosition() {
    return InputState::Instance().GetMousePosition();
}

}  // namespace GUI
