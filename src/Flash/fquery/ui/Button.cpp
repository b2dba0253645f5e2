#include "Flash/fquery/ui/Button.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"

namespace fquery {
namespace ui {

const char Button::kStorageKey[] = "button";
const char Button::kSecondRequestWarning[] =
    ":button() called twice for the same IFlashDisplayObject";

namespace {

const uint32_t kButtonHandlerSeed = NativeHandlerClassSeed("fquery::ui::Button");

enum ButtonHandlerOperation : uint32_t {
    kButtonTouchBegin = 1,
    kButtonRollOver = 2,
    kButtonRollOut = 3,
    kButtonDisable = 4,
    kButtonEnable = 5,
    kButtonTouchEnd = 6,
    kButtonTouchCancel = 7,
};

template <class E>
EventManager::Callback ButtonHandler(Button* button, void (Button::*operation)(E&), uint32_t code) {
    return MakeNativeHandler(button, operation, kButtonHandlerSeed, code);
}

}  // namespace

Button::Button()
    : _stageRoot(ButtonHandler(this, &Button::onTouchEnd, kButtonTouchEnd),
                 ButtonHandler(this, &Button::onTouchCancel, kButtonTouchCancel)) {}

Button::~Button() {
    // No handler on the root may outlive the button it calls.
    if (_pressed) {
        _stageRoot.unbind();
    }
}

void Button::initialise(IFlashDisplayObject* object) {
    _object = object;
    BindHandler(object, FlashEventNames::TouchBegin,
                ButtonHandler(this, &Button::onTouchBegin, kButtonTouchBegin));
    BindHandler(object, FlashEventNames::Rollover,
                ButtonHandler(this, &Button::onRollOver, kButtonRollOver));
    BindHandler(object, FlashEventNames::Rollout,
                ButtonHandler(this, &Button::onRollOut, kButtonRollOut));
    BindHandler(object, EventNames::Disable,
                ButtonHandler(this, &Button::onDisable, kButtonDisable));
    BindHandler(object, EventNames::Enable, ButtonHandler(this, &Button::onEnable, kButtonEnable));
    if (IFlashDisplayObject* hitTest = FindPart(object, "hitTest")) {
        hitTest->setAlpha(0.0f);
    }
    _enabled = true;
    _hovered = false;
    _pressed = false;
    updateLook();
}

void Button::onTouchBegin(TouchEvent&) {
    if (!_enabled) {
        return;
    }
    _pressed = true;
    _stageRoot.bind(_object);
    updateLook();
}

void Button::onRollOver(TouchEvent&) {
    if (_enabled) {
        _hovered = true;
        updateLook();
    }
}

void Button::onRollOut(TouchEvent&) {
    if (_enabled) {
        _hovered = false;
        updateLook();
    }
}

void Button::onDisable(FlashEvent&) {
    _enabled = false;
    updateLook();
}

void Button::onEnable(FlashEvent&) {
    _enabled = true;
    updateLook();
}

void Button::onTouchEnd(TouchEvent&) {
    if (!IsStoredUnder(_object, kStorageKey, this)) {
        endTouchQuietly();
        return;
    }
    // A button disabled while held still clicks: hover was set before.
    if (_hovered) {
        try {
            SendToObject(_object, EventNames::Click);
        } catch (...) {
            // A failing "click" handler still ends the touch: nothing stays held.
            endTouchQuietly();
            updateLook();
            throw;
        }
    }
    _pressed = false;
    updateLook();
    _stageRoot.unbind();
}

void Button::onTouchCancel(TouchEvent&) {
    if (!IsStoredUnder(_object, kStorageKey, this)) {
        endTouchQuietly();
        return;
    }
    _pressed = false;
    updateLook();
    _stageRoot.unbind();
}

void Button::endTouchQuietly() {
    // The root handlers go, and nothing of the object or its parts is touched.
    _pressed = false;
    _stageRoot.unbind();
}

void Button::updateLook() {
    // Runs only while the object lives (its own handlers, or the root's after the
    // storage check), so its parts are found afresh.
    IFlashDisplayObject* activePart = FindPart(_object, "active");
    IFlashDisplayObject* pressedPart = FindPart(_object, "pressed");
    const Color& tint = _enabled ? _enabledColor : _disabledColor;
    const bool pressedLook = _pressed && _hovered;
    IFlashDisplayObject* shown = pressedLook ? pressedPart : activePart;
    IFlashDisplayObject* hidden = pressedLook ? activePart : pressedPart;
    if (hidden != nullptr) {
        hidden->setVisible(false);
    }
    if (shown != nullptr) {
        shown->setVisible(true);
        shown->setColor(tint);
    }
}

FQuerySelector& CreateButtons(FQuerySelector& selection) {
    return CreateBehaviours<Button>(
        selection, Button::kStorageKey, Button::kSecondRequestWarning,
        [](Button& button, IFlashDisplayObject* object) { button.initialise(object); });
}

}  // namespace ui
}  // namespace fquery
