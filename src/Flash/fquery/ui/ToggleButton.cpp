/*
 * Shows a two-state button's value through its parts, with "active" visible while the value is
 * false and "pressed" while it is true, after bindToggle binds the object.
 */
#include "Flash/fquery/ui/ToggleButton.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"

namespace fquery {
namespace ui {

const uint32_t ToggleButton::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::ToggleButton");

void ToggleButton::initialise(IFlashDisplayObject* object) {
    bindToggle(object, kHandlerClassSeed);
    // Run once at setup so the parts match the starting value.
    showValue();
}

void ToggleButton::showValue() {
    if (IFlashDisplayObject* activePart = FindPart(object(), "active")) {
        activePart->setVisible(!value());
    }
    if (IFlashDisplayObject* pressedPart = FindPart(object(), "pressed")) {
        pressedPart->setVisible(value());
    }
}

FQuerySelector& createToggleButtons(FQuerySelector& selection) {
    // The "toggleButton" storage key marks equipped objects; equipping one twice brings the
    // warning.
    return CreateBehaviours<ToggleButton>(
        selection, "toggleButton", ":toggleButton() called twice for the same IFlashDisplayObject",
        [](ToggleButton& button, IFlashDisplayObject* object) { button.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
