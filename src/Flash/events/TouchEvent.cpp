/*
 * Touch event that travels upward, keeping its global point and recomputing the local point for
 * each object it reaches.
 */
#include "Flash/events/TouchEvent.h"

#include "Flash/core/IFlashDisplayObject.h"

TouchEvent::TouchEvent(const std::string& type, int32_t touchId, float globalX, float globalY)
    : FlashEvent(type, true),
      _touchId(touchId),
      _globalX(globalX),
      _globalY(globalY),
      _localX(globalX),
      _localY(globalY) {}

void TouchEvent::onCurrentTarget(IFlashDisplayObject* object) {
    // Reset from the global point first, so conversions never stack across objects.
    _localX = _globalX;
    _localY = _globalY;
    if (object != nullptr) {
        object->globalToLocal(_localX, _localY);
    }
}
