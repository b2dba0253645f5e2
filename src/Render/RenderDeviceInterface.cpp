// The render device interface's own bookkeeping of rendering into targets, shared
// by every device implementation.
#include "Render/RenderDeviceInterface.h"

#include "Utils/Checks.h"

namespace Render {

void RenderDeviceInterface::EnterRenderToTarget(Target*) {
    Assert(!_isRenderingToTarget);
    _isRenderingToTarget = true;
}

void RenderDeviceInterface::LeaveRenderToTarget() {
    Assert(_isRenderingToTarget);
    _isRenderingToTarget = false;
}

}  // namespace Render
