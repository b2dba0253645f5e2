// fquery::ui::Checkbox: a display object that holds a boolean a touch flips.
//
// Each "touchBegin" on the object flips the value at once (no hover, release or
// enabled state) and sends "toggledOn" or "toggledOff" to the object; the part
// "check" is shown while the value is true. "check" and "uncheck" set the value
// without an event, and "queryBoolValue" is answered with it. A "hitTest" part is
// made invisible (alpha 0) at creation but stays hit-testable. The part is looked
// up at each use, never kept: a script may detach it and the collector free it.
// Made per selected object by createCheckboxes (storage key "checkbox"), kept in
// the object's local storage. Main thread only. Depends on UIElement and the
// touch and query events.
#pragma once

#include <cstdint>

#include "Flash/events/QueryEvent.h"
#include "Flash/fquery/ui/UIElement.h"

class FlashEvent;
class TouchEvent;

namespace fquery {
namespace ui {

class Checkbox : public UIElement {
public:
    static const uint32_t kHandlerClassSeed;

    // Binds the handlers, finds the parts and shows the value (false).
    void initialise(IFlashDisplayObject* object);

    void onTouchBegin(TouchEvent& event);
    void onCheck(FlashEvent& event);
    void onUncheck(FlashEvent& event);
    void onQueryBool(QueryEvent<bool>& query);

private:
    void showValue();

    IFlashDisplayObject* _object = nullptr;
    bool _checked = false;
};

// Equips every selected object that has no check box yet with one; an object that
// has one keeps it and the warning is logged. Returns the selection.
FQuerySelector& createCheckboxes(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
