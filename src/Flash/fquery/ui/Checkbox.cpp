#include "Flash/fquery/ui/Checkbox.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/ui/QueryAnswer.h"

namespace fquery {
namespace ui {

const uint32_t Checkbox::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::Checkbox");

namespace {

// The operation codes of the check box's native handlers.
enum CheckboxHandlerOperation : uint32_t {
    kCheckboxTouchBegin = 1,
    kCheckboxCheck = 2,
    kCheckboxUncheck = 3,
    kCheckboxQueryBool = 4,
};

}  // namespace

void Checkbox::initialise(IFlashDisplayObject* object) {
    _object = object;
    BindHandler(
        object, FlashEventNames::TouchBegin,
        MakeNativeHandler(this, &Checkbox::onTouchBegin, kHandlerClassSeed, kCheckboxTouchBegin));
    BindHandler(object, EventNames::Check,
                MakeNativeHandler(this, &Checkbox::onCheck, kHandlerClassSeed, kCheckboxCheck));
    BindHandler(object, EventNames::Uncheck,
                MakeNativeHandler(this, &Checkbox::onUncheck, kHandlerClassSeed, kCheckboxUncheck));
    BindHandler(
        object, EventNames::QueryBoolValue,
        MakeNativeHandler(this, &Checkbox::onQueryBool, kHandlerClassSeed, kCheckboxQueryBool));
    _checked = false;
    if (IFlashDisplayObject* hitTest = FindPart(object, "hitTest")) {
        hitTest->setAlpha(0.0f);
    }
    showValue();
}

void Checkbox::onTouchBegin(TouchEvent&) {
    _checked = !_checked;
    SendToObject(_object, _checked ? EventNames::ToggledOn : EventNames::ToggledOff);
    showValue();
}

void Checkbox::onCheck(FlashEvent&) {
    _checked = true;
    showValue();
}

void Checkbox::onUncheck(FlashEvent&) {
    _checked = false;
    showValue();
}

void Checkbox::onQueryBool(QueryEvent<bool>& query) {
    AnswerQuery(query, _checked);
}

void Checkbox::showValue() {
    if (IFlashDisplayObject* checkPart = FindPart(_object, "check")) {
        checkPart->setVisible(_checked);
    }
}

FQuerySelector& createCheckboxes(FQuerySelector& selection) {
    return CreateBehaviours<Checkbox>(
        selection, "checkbox", ":checkbox() called twice for the same IFlashDisplayObject",
        [](Checkbox& checkbox, IFlashDisplayObject* object) { checkbox.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
