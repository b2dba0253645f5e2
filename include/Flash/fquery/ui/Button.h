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
// "touchEnd" and "touchCancel" on the root of the object's display list; a button
// destroyed meanwhile takes those handlers away.
// Main thread only. Depends on UIElement, StageRootHandlers, TouchEvent and Color.
#pragma once

#include "Flash/fquery/ui/StageRootHandlers.h"
#include "Flash/fquery/ui/UIElement.h"
#include "Utils/Color.h"

class TouchEvent;

namespace fquery {
namespace ui {

class Button : public UIElement {
public:
    static const char kStorageKey[];
    static const char kSecondRequestWarning[];

    Button();
    ~Button() override;
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // Binds the object's "touchBegin", "rollover", "rollout", "disable" and
    // "enable", finds the parts and shows the normal look.
    void initialise(IFlashDisplayObject* object);

    bool isEnabled() const { return _enabled; }
    bool isHovered() const { return _hovered; }
    bool isPressed() const { return _pressed; }

    void onTouchBegin(TouchEvent& event);
    void onRollOver(TouchEvent& event);
    void onRollOut(TouchEvent& event);
    void onDisable(FlashEvent& event);
    void onEnable(FlashEvent& event);
    // On the stage root while a touch is held.
    void onTouchEnd(TouchEvent& event);
    void onTouchCancel(TouchEvent& event);

private:
    void updateLook();
    // Ends the touch without updating the look: after the object died, or (with
    // the look updated by the caller) after a failing "click" handler.
    void endTouchQuietly();

    IFlashDisplayObject* _object = nullptr;
    Color _disabledColor = Color(136, 136, 136, 136);
    Color _enabledColor = Color(255, 255, 255, 255);
    bool _enabled = true;
    bool _hovered = false;
    bool _pressed = false;
    // The stage root, captured at each accepted "touchBegin", with the handlers
    // bound there.
    StageRootHandlers _stageRoot;
};

// Equips every selected object with a Button (storage key "button"); an object that
// has one already keeps it and the warning is logged. Returns the selection.
FQuerySelector& CreateButtons(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
