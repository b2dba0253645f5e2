// Puts the application's screen back to empty after a test, so that the next one
// starts from the same screen: running transitions are finished, the stack and the
// debug layer emptied, the snapshot taken again of the empty stack (a later
// LoadSnapShot restores nothing), every lock released and every layer unloaded.
// Depends on the screen and the GUI manager.
#pragma once

namespace testsupport {

void ResetScreen();

}  // namespace testsupport
