// fquery::ui::ToggleButton: a button that stays on or off, a touch flipping it.
//
// Each "touchBegin" on the object flips the value and sends "toggledOn" or
// "toggledOff" to the object. The part "active" is shown while the value is off,
// the part "pressed" while it is on. "check" and "uncheck" set the value without
// an event, and "queryBoolValue" is answered with it. A "hitTest" part is left
// alone. The parts are looked up at each use, never kept: a script may detach one
// and the collector free it.
// Made per selected object by createToggleButtons (storage key "toggleButton"),
// kept in the object's local storage. Main thread only. Depends on UIElement and
// the touch and query events.
#pragma once

#include <cstdint>

#include "Flash/events/QueryEvent.h"
#include "Flash/fquery/ui/UIElement.h"

class FlashEvent;
class TouchEvent;

namespace fquery {
namespace ui {

class ToggleButton : public UIElement {
public:
    static const uint32_t kHandlerClassSeed;

    // Binds the handlers, finds the parts and shows the value (off).
    void initialise(IFlashDisplayObject* object);

    void onTouchBegin(TouchEvent& event);
    void onCheck(FlashEvent& event);
    void onUncheck(FlashEvent& event);
    void onQueryBool(QueryEvent<bool>& query);

private:
    void showValue();

    IFlashDisplayObject* _object = nullptr;
    bool _on = false;
};

// Equips every selected object that has no toggle button yet with one; an object
// that has one keeps it and the warning is logged. Returns the selection.
FQuerySelector& createToggleButtons(FQuerySelector& selection);

}  // namespace ui
}  // namespace fquery
