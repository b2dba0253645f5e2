// The window that the error dialog stays over: the most recently created program
// window. Private to the platform layer.
#pragma once

#include <cstdint>

namespace Platform {

void SetErrorDialogOwner(uintptr_t window);
// Forgets the owner when it is this window (it is being destroyed).
void ClearErrorDialogOwner(uintptr_t window);
uintptr_t GetErrorDialogOwner();

}  // namespace Platform
