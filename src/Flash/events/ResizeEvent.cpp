/*
 * Resize event carrying old and new sizes; it is built without the upward phase.
 */
#include "Flash/events/ResizeEvent.h"

#include "Flash/events/FlashEventNames.h"

ResizeEvent::ResizeEvent(float oldWidth, float oldHeight, float newWidth, float newHeight)
    : FlashEvent(FlashEventNames::Resize, false),
      _oldWidth(oldWidth),
      _oldHeight(oldHeight),
      _newWidth(newWidth),
      _newHeight(newHeight) {}
