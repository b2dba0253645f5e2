/*
 * Returns the screen singleton to an empty state in a fixed order, then unloads every GUI layer.
 */
#include "Support/ScreenReset.h"

#include "Core/GUIManager.h"
#include "Core/Screen.h"
#include "Layer/Layer.h"

namespace testsupport {

void ResetScreen() {
    Core::ScreenImpl& screen = Core::ScreenImpl::Instance();
    // Stepping by 1.0 until the transition list is empty finishes every running transition.
    while (!screen.GetTransitions().empty()) {
        screen.Update(1.0f);
    }
    screen.Clear();
    screen.setDebugLayer(static_cast<Layer*>(nullptr));
    screen.StoreSnapShot();
    while (screen.isLocked()) {
        screen.Unlock();
    }
    Core::GUIManager::Instance().UnloadAll();
}

}  // namespace testsupport
