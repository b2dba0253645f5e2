/*
 * Builds a button on the press tracker: it adds Enable and Disable handlers, hides its hitTest
 * part, and on each press or enable change shows either its active or its pressed part, tinted by
 * the enabled state.
 */
#include "Flash/fquery/ui/Button.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/fquery/FQueryEvents.h"

namespace fquery {
namespace ui {

const char Button::kStorageKey[] = "button";
const char Button::kSecondRequestWarning[] =
    ":button() called twice for the same IFlashDisplayObject";

namespace {

const uint32_t kButtonHandlerSeed = NativeHandlerClassSeed("fquery::ui::Button");

// The codes of the button's own handlers, after the tracker's.
enum ButtonHandlerOperation : uint32_t {
    // Numbered from kOwnHandlerOperations so that, under the shared button seed, these codes never
    // equal the tracker's.
    kButtonDisable = PressTracker::kOwnHandlerOperations,
    kButtonEnable,
};

// Wraps a Button handler under the button seed and the given code.
EventManager::Callback ButtonHandler(Button* button, void (Button::*operation)(FlashEvent&),
                                     uint32_t code) {
    return MakeNativeHandler(button, operation, kButtonHandlerSeed, code);
}

}  // namespace

// kLook has the tracker redraw through showPress before the root handlers are unbound when a touch
// ends.
Button::Button() : PressTracker(kButtonHandlerSeed, kStorageKey, PressShownBy::kLook) {}

void Button::initialise(IFlashDisplayObject* object) {
    bindPress(object);
    BindHandler(object, EventNames::Disable,
                ButtonHandler(this, &Button::onDisable, kButtonDisable));
    BindHandler(object, EventNames::Enable, ButtonHandler(this, &Button::onEnable, kButtonEnable));
    // Alpha 0 keeps the hitTest part in place but draws nothing; a button without the part skips
    // this.
    if (IFlashDisplayObject* hitTest = FindPart(object, "hitTest")) {
        hitTest->setAlpha(0.0f);
    }
    // Starts enabled, and showPress draws the first look.
    _enabled = true;
    showPress();
}

void Button::onDisable(FlashEvent&) {
    _enabled = false;
    showPress();
}

void Button::onEnable(FlashEvent&) {
    _enabled = true;
    showPress();
}

void Button::showPress() {
    // Runs only while the object lives (its own handlers, or the root's after the
    // storage check), so its parts are found afresh.
    IFlashDisplayObject* activePart = FindPart(object(), "active");
    IFlashDisplayObject* pressedPart = FindPart(object(), "pressed");
    const Color& tint = _enabled ? _enabledColor : _disabledColor;
    // The pressed look needs both down and hovered: a press dragged off the button shows the
    // active part again.
    const bool pressedLook = isDown() && isHovered();
    IFlashDisplayObject* shown = pressedLook ? pressedPart : activePart;
    IFlashDisplayObject* hidden = pressedLook ? activePart : pressedPart;
    // Either part may be missing; only the shown one gets the tint.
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
