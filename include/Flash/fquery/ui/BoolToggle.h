// fquery::ui::BoolToggle: the boolean a touch flips, shared by the check box and the
// toggle button, which differ only in the parts that show it.
//
// Each "touchBegin" on the object flips the value at once (no hover, release or
// enabled state) and sends "toggledOn" or "toggledOff" to the object; "check" and
// "uncheck" set the value without an event, and "queryBoolValue" is answered with
// it. After every change the class shows the value through its parts (looked up at
// each use, never kept: a script may detach one and the collector free it).
// Main thread only. Depends on UIElement and the touch and query events.
#pragma once

#include <cstdint>

#include "Flash/events/QueryEvent.h"
#include "Flash/fquery/ui/UIElement.h"

class FlashEvent;
class TouchEvent;

namespace fquery {
namespace ui {

class BoolToggle : public UIElement {
public:
    void onTouchBegin(TouchEvent& event);
    void onCheck(FlashEvent& event);
    void onUncheck(FlashEvent& event);
    void onQueryBool(QueryEvent<bool>& query);

protected:
    // Binds the handlers on the object, named by the class's seed, and sets the
    // value false; the caller then shows it.
    void bindToggle(IFlashDisplayObject* object, uint32_t handlerClassSeed);
    // Shows the value through the object's parts.
    virtual void showValue() = 0;

    IFlashDisplayObject* object() const { return _object; }
    bool value() const { return _value; }

private:
    IFlashDisplayObject* _object = nullptr;
    bool _value = false;
};

}  // namespace ui
}  // namespace fquery
