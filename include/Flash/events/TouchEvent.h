// TouchEvent: a touch or mouse event of the display list ("touchBegin",
// "touchMove", "rollover", ...), sent by the touch routing (UIEventManagerBase).
// It carries the touch id and the touch point in the stage's space (global), and
// the point in the space of the object whose handlers run (local), which it
// recomputes whenever another object's handlers are about to run. It always has
// an upward phase.
// Main thread only. Depends on FlashEvent and the display interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/events/FlashEvent.h"

class TouchEvent : public FlashEvent {
public:
    TouchEvent(const std::string& type, int32_t touchId, float globalX, float globalY);

    // local := global mapped with the object's globalToLocal.
    void onCurrentTarget(IFlashDisplayObject* object) override;

    int32_t getTouchId() const { return _touchId; }
    float getGlobalX() const { return _globalX; }
    float getGlobalY() const { return _globalY; }
    float getLocalX() const { return _localX; }
    float getLocalY() const { return _localY; }

private:
    int32_t _touchId;
    float _globalX;
    float _globalY;
    float _localX;
    float _localY;
};
