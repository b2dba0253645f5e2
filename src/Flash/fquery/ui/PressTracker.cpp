#include "Flash/fquery/ui/PressTracker.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"

namespace fquery {
namespace ui {

namespace {

// The operation codes of the tracker's native handlers, under each control's seed.
enum PressHandlerOperation : uint32_t {
    kPressTouchBegin = 1,
    kPressRollOver = 2,
    kPressRollOut = 3,
    kPressTouchEnd = 4,
    kPressTouchCancel = 5,
};
static_assert(kPressTouchCancel < PressTracker::kOwnHandlerOperations,
              "a control's own handlers are numbered after the tracker's");

}  // namespace

PressTracker::PressTracker(uint32_t handlerClassSeed, const char* storageKey, PressShownBy shownBy)
    : _handlerClassSeed(handlerClassSeed),
      _storageKey(storageKey),
      _shownBy(shownBy),
      _stageRoot(
          MakeNativeHandler(this, &PressTracker::onTouchEnd, handlerClassSeed, kPressTouchEnd),
          MakeNativeHandler(this, &PressTracker::onTouchCancel, handlerClassSeed,
                            kPressTouchCancel)) {}

PressTracker::~PressTracker() {
    // No handler on the root may outlive the control it calls.
    if (_down) {
        _stageRoot.unbind();
    }
}

void PressTracker::bindPress(IFlashDisplayObject* object) {
    _object = object;
    const uint32_t seed = _handlerClassSeed;
    BindHandler(object, FlashEventNames::TouchBegin,
                MakeNativeHandler(this, &PressTracker::onTouchBegin, seed, kPressTouchBegin));
    BindHandler(object, FlashEventNames::Rollover,
                MakeNativeHandler(this, &PressTracker::onRollOver, seed, kPressRollOver));
    BindHandler(object, FlashEventNames::Rollout,
                MakeNativeHandler(this, &PressTracker::onRollOut, seed, kPressRollOut));
    _hovered = false;
    _down = false;
}

void PressTracker::onTouchBegin(TouchEvent&) {
    if (!takesInput()) {
        return;
    }
    _down = true;
    _stageRoot.bind(_object);
    showPress();
}

void PressTracker::onRollOver(TouchEvent&) {
    if (takesInput()) {
        _hovered = true;
        showPress();
    }
}

void PressTracker::onRollOut(TouchEvent&) {
    if (takesInput()) {
        _hovered = false;
        showPress();
    }
}

void PressTracker::onTouchEnd(TouchEvent&) {
    if (!IsStoredUnder(_object, _storageKey, this)) {
        endTouchQuietly();
        return;
    }
    // Input is not asked here: a button disabled while held still clicks, with the
    // hover it had before.
    if (_hovered) {
        try {
            SendToObject(_object, EventNames::Click);
        } catch (...) {
            // A failing "click" handler still ends the touch: nothing stays held.
            endTouchQuietly();
            if (_shownBy == PressShownBy::kLook) {
                showPress();
            }
            throw;
        }
    }
    endTouch();
}

void PressTracker::onTouchCancel(TouchEvent&) {
    if (!IsStoredUnder(_object, _storageKey, this)) {
        endTouchQuietly();
        return;
    }
    endTouch();
}

void PressTracker::endTouch() {
    _down = false;
    if (_shownBy == PressShownBy::kLook) {
        showPress();
        _stageRoot.unbind();
    } else {
        // The root lets go first, so a failing "release" handler leaves nothing held.
        _stageRoot.unbind();
        showPress();
    }
}

void PressTracker::endTouchQuietly() {
    // The root handlers go, and nothing of the object or its parts is touched.
    _down = false;
    _stageRoot.unbind();
    forgetShownPress();
}

}  // namespace ui
}  // namespace fquery
