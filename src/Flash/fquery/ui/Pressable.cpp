#include "Flash/fquery/ui/Pressable.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"

namespace fquery {
namespace ui {

const char Pressable::kStorageKey[] = "pressable";
const char Pressable::kSecondRequestWarning[] =
    "::press() called twice for the same IFlashDisplayObject";

namespace {

const uint32_t kPressableHandlerSeed = NativeHandlerClassSeed("fquery::ui::Pressable");

enum PressableHandlerOperation : uint32_t {
    kPressableTouchBegin = 1,
    kPressableRollOver = 2,
    kPressableRollOut = 3,
    kPressableTouchEnd = 4,
    kPressableTouchCancel = 5,
};

EventManager::Callback PressableHandler(Pressable* pressable,
                                        void (Pressable::*operation)(TouchEvent&), uint32_t code) {
    return MakeNativeHandler(pressable, operation, kPressableHandlerSeed, code);
}

}  // namespace

Pressable::Pressable()
    : _stageRoot(PressableHandler(this, &Pressable::onTouchEnd, kPressableTouchEnd),
                 PressableHandler(this, &Pressable::onTouchCancel, kPressableTouchCancel)) {}

Pressable::~Pressable() {
    // No handler on the root may outlive the pressable it calls.
    if (_down) {
        _stageRoot.unbind();
    }
}

void Pressable::initialise(IFlashDisplayObject* object) {
    _object = object;
    BindHandler(object, FlashEventNames::TouchBegin,
                PressableHandler(this, &Pressable::onTouchBegin, kPressableTouchBegin));
    BindHandler(object, FlashEventNames::Rollover,
                PressableHandler(this, &Pressable::onRollOver, kPressableRollOver));
    BindHandler(object, FlashEventNames::Rollout,
                PressableHandler(this, &Pressable::onRollOut, kPressableRollOut));
    update();
}

void Pressable::onTouchBegin(TouchEvent&) {
    _down = true;
    _stageRoot.bind(_object);
    update();
}

void Pressable::onRollOver(TouchEvent&) {
    _hovered = true;
    update();
}

void Pressable::onRollOut(TouchEvent&) {
    _hovered = false;
    update();
}

void Pressable::onTouchEnd(TouchEvent&) {
    if (!IsStoredUnder(_object, kStorageKey, this)) {
        endTouchQuietly();
        return;
    }
    if (_hovered) {
        try {
            SendToObject(_object, EventNames::Click);
        } catch (...) {
            // A failing "click" handler still ends the touch, without "release".
            endTouchQuietly();
            throw;
        }
    }
    // The root lets go first, so a failing "release" handler leaves nothing held.
    _down = false;
    _stageRoot.unbind();
    update();
}

void Pressable::onTouchCancel(TouchEvent&) {
    if (!IsStoredUnder(_object, kStorageKey, this)) {
        endTouchQuietly();
        return;
    }
    _down = false;
    _stageRoot.unbind();
    update();
}

void Pressable::endTouchQuietly() {
    // The root handlers go, and nothing is sent to the object.
    _down = false;
    _pressed = false;
    _stageRoot.unbind();
}

void Pressable::update() {
    const bool pressed = _down && _hovered;
    if (pressed != _pressed) {
        _pressed = pressed;
        SendToObject(_object, pressed ? EventNames::Press : EventNames::Release);
    }
}

FQuerySelector& CreatePressables(FQuerySelector& selection) {
    return CreateBehaviours<Pressable>(
        selection, Pressable::kStorageKey, Pressable::kSecondRequestWarning,
        [](Pressable& pressable, IFlashDisplayObject* object) { pressable.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
