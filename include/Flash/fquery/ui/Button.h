// fquery::ui::Button: a display object that sends "click" when a touch that began
// on it ends over it, with an enabled state and a pressed look.
//
// The look comes from two optional parts: "active" shows unless the button is
// pressed with the pointer over it, "pressed" shows then instead (a button without
// a "pressed" part shows neither). The part shown is tinted opaque white while the
// button is enabled and grey (136 in every channel, alpha included) while it is
// disabled. A "hitTest" part is made invisible but stays hit-testable. "enable" and
// "disable" events switch the state; a disabled button ignores presses and hover.
// The parts are looked up on the object at each change of look, never kept: a
// script may detach one and the collector free it.
//
// Between an accepted "touchBegin" and the end of the touch, the button listens for
// "touchEnd" and "touchCancel" on the root of the object's display list
// (PressTracker, shown by the look: PressShownBy::kLook).
// Main thread only. Depends on PressTracker and Color.
#pragma once

#include "Flash/fquery/ui/PressTracker.h"
#include "Utils/Color.h"

namespace fquery {
namespace ui {

class Button : public PressTracker {
public:
    static const char kStorageKey[];
    static const char kSecondRequestWarning[];

    Button();

    // Binds the object's "touchBegin", "rollover", "rollout", "disable" and
    // "enable", finds the parts and shows the normal look.
    void initialise(IFlashDisplayObject* object);

    bool isEnabled() const { return _enabled; }
    // Held by a touch that began on it, whether the pointer is over it or not.
    bool isPressed() const { return isDown(); }

    void onDisable(FlashEvent& event);
    void onEnable(FlashEvent& event);

private:
    // The look.
    void showPress() override;
    bool takesInput() const override { return _enabled; }

    Color _disabledColor = Color(136, 136, 136, 136);
    Color _enabledColor = Color(255, 255, 255, 255);
    bool _enabled = true;
};

// Equips every selected object with a Button (storage key "button"); an object that
// has one already keeps it and the warning is logged. Returns the selection.
FQuerySelector& CreateButtons(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
