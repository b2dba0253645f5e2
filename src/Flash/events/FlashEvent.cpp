/*
 * Base event: keeps its type and upward flag, names its target for scripts, and gives subclasses
 * an empty hook called on each new current target.
 */
#include "Flash/events/FlashEvent.h"

#include "Flash/core/IFlashDisplayObject.h"

FlashEvent::FlashEvent(const std::string& type, bool upward) : _type(type), _upward(upward) {}

FlashEvent::~FlashEvent() {}

void FlashEvent::onCurrentTarget(IFlashDisplayObject*) {}

std::string FlashEvent::getTargetName() const {
    const IFlashDisplayObject* target = _target.get();
    // With no target the name reads "none".
    return target != nullptr ? target->getName() : std::string("none");
}

void FlashEvent::stopImmediatePropagation() {
    _stopPropagation = true;
    _stopImmediatePropagation = true;
}
