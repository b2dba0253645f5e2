// fquery::ui::ToggleButton: a button that stays on or off, a touch flipping it
// (BoolToggle). The part "active" is shown while the value is off, the part
// "pressed" while it is on; a "hitTest" part is left alone.
// Made per selected object by createToggleButtons (storage key "toggleButton"),
// kept in the object's local storage. Main thread only. Depends on BoolToggle.
#pragma once

#include <cstdint>

#include "Flash/fquery/ui/BoolToggle.h"

namespace fquery {
namespace ui {

class ToggleButton : public BoolToggle {
public:
    static const uint32_t kHandlerClassSeed;

    // Binds the handlers and shows the value (off).
    void initialise(IFlashDisplayObject* object);

private:
    void showValue() override;
};

// Equips every selected object that has no toggle button yet with one; an object
// that has one keeps it and the warning is logged. Returns the selection.
FQuerySelector& createToggleButtons(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
