// fquery::ui::StageRootHandlers: the "touchEnd" and "touchCancel" handlers that a
// held control (a pressable, a button) keeps on the root of its display list from
// the "touchBegin" that pressed it until the touch ends. Every touch ends up at the
// root unless a handler on the way stops it, so the control hears the end of its
// touch wherever the pointer is by then.
//
// The root is captured at each bind as a link: neither counted nor marked, and
// forgotten once the root is gone (its handlers went with it), so that nothing is
// unbound from another object that has its address by then.
// The handlers carry the identities of their control's class, so the root keeps
// one pair per class: a second control of the class held by the same touch binds
// nothing, and removing the pair removes whichever is bound.
// Main thread only. Depends on the event manager and the display interfaces.
#pragma once

#include <utility>

#include "Flash/core/DisplayObjectLink.h"
#include "Flash/events/EventManager.h"

namespace fquery {
namespace ui {

class StageRootHandlers {
public:
    StageRootHandlers(EventManager::Callback onTouchEnd, EventManager::Callback onTouchCancel)
        : _onTouchEnd(std::move(onTouchEnd)), _onTouchCancel(std::move(onTouchCancel)) {}

    // Captures the object's root and binds both handlers there; still bound on
    // another root, it removes them there first.
    void bind(IFlashDisplayObject* object);
    // Removes both from the root captured last and forgets it.
    void unbind();

private:
    EventManager::Callback _onTouchEnd;
    EventManager::Callback _onTouchCancel;
    DisplayObjectLink _root;
};

}  // namespace ui
}  // namespace fquery
