// ResizeEvent: "resize", broadcast by a stage to its whole display list whenever
// its layout runs, with the stage size before and after. No upward phase.
// Main thread only. Depends on FlashEvent.
#pragma once

#include "Flash/events/FlashEvent.h"

class ResizeEvent : public FlashEvent {
public:
    ResizeEvent(float oldWidth, float oldHeight, float newWidth, float newHeight);

    float getOldWidth() const { return _oldWidth; }
    float getOldHeight() const { return _oldHeight; }
    float getNewWidth() const { return _newWidth; }
    float getNewHeight() const { return _newHeight; }

private:
    float _oldWidth;
    float _oldHeight;
    float _newWidth;
    float _newHeight;
};
