// fquery::ui::Pressable: press, release and click events for a display object,
// without any look. The object is pressed while a touch that began on it is held
// and the pointer is over it (or over any of its descendants): "press" when that
// starts, "release" when it stops, and "click" (before its "release") when the
// touch ends over the object.
//
// Between its "touchBegin" and the end of the touch, the pressable listens for
// "touchEnd" and "touchCancel" on the root of the object's display list, where
// every touch ends up (PressTracker, shown by events: PressShownBy::kEvents).
// Main thread only. Depends on PressTracker.
#pragma once

#include "Flash/fquery/ui/PressTracker.h"

namespace fquery {
namespace ui {

class Pressable : public PressTracker {
public:
    static const char kStorageKey[];
    static const char kSecondRequestWarning[];

    Pressable();

    // Binds the object's "touchBegin", "rollover" and "rollout".
    void initialise(IFlashDisplayObject* object);

    // The state last announced: down and hovered.
    bool isPressed() const { return _pressed; }

private:
    // pressed follows down AND hovered, announcing each change.
    void showPress() override;
    void forgetShownPress() override { _pressed = false; }

    bool _pressed = false;
};

// Equips every selected object with a Pressable (storage key "pressable"); an
// object that has one already keeps it and the warning is logged. Returns the
// selection.
FQuerySelector& CreatePressables(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
