#include "Flash/events/FlashEvent.h"

#include "Flash/core/IFlashDisplayObject.h"

FlashEvent::FlashEvent(const std::string& type, bool upward) : _type(type), _upward(upward) {}

FlashEvent::~FlashEvent() {}

void FlashEvent::onCurrentTarget(IFlashDisplayObject*) {}

std::string FlashEvent::getTargetName() const {
    return _target != nullptr ? _target->getName() : std::string("none");
}

void FlashEvent::stopImmediatePropagation() {
    _stopPropagation = true;
    _stopImmediatePropagation = true;
}
