// The pointer as the widgets that react to it read it: whether the right mouse
// button is held, and where the pointer is in the screen's logical space (y up).
// Buttons refuse presses while the right button is held and fit their look to the
// pointer when they are switched on.
//
// Main thread only. Depends on the input state, which the main window keeps.
#pragma once

#include "Utils/IPoint.h"

namespace GUI {

bool IsRightButtonHeld();
IPoint PointerPosition();

}  // namespace GUI
