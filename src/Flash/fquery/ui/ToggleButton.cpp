#include "Flash/fquery/ui/ToggleButton.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/ui/QueryAnswer.h"

namespace fquery {
namespace ui {

const uint32_t ToggleButton::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::ToggleButton");

namespace {

// The operation codes of the toggle button's native handlers.
enum ToggleButtonHandlerOperation : uint32_t {
    kToggleButtonTouchBegin = 1,
    kToggleButtonCheck = 2,
    kToggleButtonUncheck = 3,
    kToggleButtonQueryBool = 4,
};

}  // namespace

void ToggleButton::initialise(IFlashDisplayObject* object) {
    _object = object;
    BindHandler(object, FlashEventNames::TouchBegin,
                MakeNativeHandler(this, &ToggleButton::onTouchBegin, kHandlerClassSeed,
                                  kToggleButtonTouchBegin));
    BindHandler(
        object, EventNames::Check,
        MakeNativeHandler(this, &ToggleButton::onCheck, kHandlerClassSeed, kToggleButtonCheck));
    BindHandler(
        object, EventNames::Uncheck,
        MakeNativeHandler(this, &ToggleButton::onUncheck, kHandlerClassSeed, kToggleButtonUncheck));
    BindHandler(object, EventNames::QueryBoolValue,
                MakeNativeHandler(this, &ToggleButton::onQueryBool, kHandlerClassSeed,
                                  kToggleButtonQueryBool));
    _on = false;
    showValue();
}

void ToggleButton::onTouchBegin(TouchEvent&) {
    _on = !_on;
    SendToObject(_object, _on ? EventNames::ToggledOn : EventNames::ToggledOff);
    showValue();
}

void ToggleButton::onCheck(FlashEvent&) {
    _on = true;
    showValue();
}

void ToggleButton::onUncheck(FlashEvent&) {
    _on = false;
    showValue();
}

void ToggleButton::onQueryBool(QueryEvent<bool>& query) {
    AnswerQuery(query, _on);
}

void ToggleButton::showValue() {
    if (IFlashDisplayObject* activePart = FindPart(_object, "active")) {
        activePart->setVisible(!_on);
    }
    if (IFlashDisplayObject* pressedPart = FindPart(_object, "pressed")) {
        pressedPart->setVisible(_on);
    }
}

FQuerySelector& createToggleButtons(FQuerySelector& selection) {
    return CreateBehaviours<ToggleButton>(
        selection, "toggleButton", ":toggleButton() called twice for the same IFlashDisplayObject",
        [](ToggleButton& button, IFlashDisplayObject* object) { button.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
