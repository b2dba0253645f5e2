/*
 * Keeps a boolean that a touch flips and Check or Uncheck events set, and answers bool queries
 * with it. bindToggle must run first: it stores the object, binds all four handlers under the
 * caller's seed and resets the value, and showValue redraws after every change.
 */
#include "Flash/fquery/ui/BoolToggle.h"

#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/ui/QueryAnswer.h"

namespace fquery {
namespace ui {

namespace {

// The operation codes of a toggle's native handlers.
enum BoolToggleHandlerOperation : uint32_t {
    kBoolToggleTouchBegin = 1,
    kBoolToggleCheck = 2,
    kBoolToggleUncheck = 3,
    // The caller's seed is shared by all four handlers, so these codes tell them apart.
    kBoolToggleQueryBool = 4,
};

}  // namespace

void BoolToggle::bindToggle(IFlashDisplayObject* object, uint32_t seed) {
    _object = object;
    BindHandler(object, FlashEventNames::TouchBegin,
                MakeNativeHandler(this, &BoolToggle::onTouchBegin, seed, kBoolToggleTouchBegin));
    BindHandler(object, EventNames::Check,
                MakeNativeHandler(this, &BoolToggle::onCheck, seed, kBoolToggleCheck));
    BindHandler(object, EventNames::Uncheck,
                MakeNativeHandler(this, &BoolToggle::onUncheck, seed, kBoolToggleUncheck));
    BindHandler(object, EventNames::QueryBoolValue,
                MakeNativeHandler(this, &BoolToggle::onQueryBool, seed, kBoolToggleQueryBool));
    // Reset without a redraw, so the control that binds the toggle draws its first state itself.
    _value = false;
}

void BoolToggle::onTouchBegin(TouchEvent&) {
    _value = !_value;
    // The toggled event goes out before the redraw; Check and Uncheck change the value without
    // sending it.
    SendToObject(_object, _value ? EventNames::ToggledOn : EventNames::ToggledOff);
    showValue();
}

void BoolToggle::onCheck(FlashEvent&) {
    _value = true;
    showValue();
}

void BoolToggle::onUncheck(FlashEvent&) {
    _value = false;
    showValue();
}

void BoolToggle::onQueryBool(QueryEvent<bool>& query) {
    AnswerQuery(query, _value);
}

}  // namespace ui
}  // namespace fquery
