/*
 * Builds a pressable on the press tracker with no look of its own: changes of its pressed state
 * become Press and Release events sent to the object.
 */
#include "Flash/fquery/ui/Pressable.h"

#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/fquery/FQueryEvents.h"

namespace fquery {
namespace ui {

const char Pressable::kStorageKey[] = "pressable";
const char Pressable::kSecondRequestWarning[] =
    "::press() called twice for the same IFlashDisplayObject";

namespace {

const uint32_t kPressableHandlerSeed = NativeHandlerClassSeed("fquery::ui::Pressable");

}  // namespace

Pressable::Pressable() : PressTracker(kPressableHandlerSeed, kStorageKey, PressShownBy::kEvents) {}

void Pressable::initialise(IFlashDisplayObject* object) {
    bindPress(object);
    showPress();
}

void Pressable::showPress() {
    const bool pressed = isDown() && isHovered();
    // Sends only when down-and-hovered changes, so a roll-over while not held sends nothing and
    // repeated calls never repeat an event.
    if (pressed != _pressed) {
        _pressed = pressed;
        SendToObject(object(), pressed ? EventNames::Press : EventNames::Release);
    }
}

FQuerySelector& CreatePressables(FQuerySelector& selection) {
    return CreateBehaviours<Pressable>(
        selection, Pressable::kStorageKey, Pressable::kSecondRequestWarning,
        [](Pressable& pressable, IFlashDisplayObject* object) { pressable.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
