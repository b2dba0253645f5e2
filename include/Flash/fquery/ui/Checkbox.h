// fquery::ui::Checkbox: a display object that holds a boolean a touch flips
// (BoolToggle); the part "check" is shown while the value is true. A "hitTest"
// part is made invisible (alpha 0) at creation but stays hit-testable.
// Made per selected object by createCheckboxes (storage key "checkbox"), kept in
// the object's local storage. Main thread only. Depends on BoolToggle.
#pragma once

#include <cstdint>

#include "Flash/fquery/ui/BoolToggle.h"

namespace fquery {
namespace ui {

class Checkbox : public BoolToggle {
public:
    static const uint32_t kHandlerClassSeed;

    // Binds the handlers, hides the hit-test part and shows the value (false).
    void initialise(IFlashDisplayObject* object);

private:
    void showValue() override;
};

// Equips every selected object that has no check box yet with one; an object that
// has one keeps it and the warning is logged. Returns the selection.
FQuerySelector& createCheckboxes(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
