/*
 * Makes a checkbox from a bool toggle whose check part is visible exactly while the value is true.
 * Initialising binds the toggle handlers under the checkbox seed, hides the hitTest part and draws
 * the first, unchecked state.
 */
#include "Flash/fquery/ui/Checkbox.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"

namespace fquery {
namespace ui {

const uint32_t Checkbox::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::Checkbox");

void Checkbox::initialise(IFlashDisplayObject* object) {
    bindToggle(object, kHandlerClassSeed);
    if (IFlashDisplayObject* hitTest = FindPart(object, "hitTest")) {
        hitTest->setAlpha(0.0f);
    }
    // bindToggle reset the value to false without drawing, so the check part is set here.
    showValue();
}

void Checkbox::showValue() {
    if (IFlashDisplayObject* checkPart = FindPart(object(), "check")) {
        checkPart->setVisible(value());
    }
}

FQuerySelector& createCheckboxes(FQuerySelector& selection) {
    return CreateBehaviours<Checkbox>(
        selection, "checkbox", ":checkbox() called twice for the same IFlashDisplayObject",
        [](Checkbox& checkbox, IFlashDisplayObject* object) { checkbox.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
