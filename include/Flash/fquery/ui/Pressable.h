// fquery::ui::Pressable: press, release and click events for a display object,
// without any look. The object is pressed while a touch that began on it is held
// and the pointer is over it (or over any of its descendants): "press" when that
// starts, "release" when it stops, and "click" (before its "release") when the
// touch ends over the object.
//
// Between its "touchBegin" and the end of the touch, the pressable listens for
// "touchEnd" and "touchCancel" on the root of the object's display list, where
// every touch ends up; a pressable destroyed meanwhile takes those handlers away.
// Main thread only. Depends on UIElement, StageRootHandlers and TouchEvent.
#pragma once

#include "Flash/fquery/ui/StageRootHandlers.h"
#include "Flash/fquery/ui/UIElement.h"

class TouchEvent;

namespace fquery {
namespace ui {

class Pressable : public UIElement {
public:
    static const char kStorageKey[];
    static const char kSecondRequestWarning[];

    Pressable();
    ~Pressable() override;
    Pressable(const Pressable&) = delete;
    Pressable& operator=(const Pressable&) = delete;

    // Binds the object's "touchBegin", "rollover" and "rollout".
    void initialise(IFlashDisplayObject* object);

    bool isHovered() const { return _hovered; }
    bool isDown() const { return _down; }
    bool isPressed() const { return _pressed; }

    void onTouchBegin(TouchEvent& event);
    void onRollOver(TouchEvent& event);
    void onRollOut(TouchEvent& event);
    // On the stage root while a touch is held.
    void onTouchEnd(TouchEvent& event);
    void onTouchCancel(TouchEvent& event);

private:
    // pressed follows down AND hovered, announcing each change.
    void update();
    // Ends the touch without sending anything: after the object died, or after a
    // failing "click" handler.
    void endTouchQuietly();

    IFlashDisplayObject* _object = nullptr;
    bool _hovered = false;
    bool _down = false;
    bool _pressed = false;
    // The stage root, captured at each "touchBegin", with the handlers bound there.
    StageRootHandlers _stageRoot;
};

// Equips every selected object with a Pressable (storage key "pressable"); an
// object that has one already keeps it and the warning is logged. Returns the
// selection.
FQuerySelector& CreatePressables(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
