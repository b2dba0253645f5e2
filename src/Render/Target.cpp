// Render targets: their sizes and their binding through the render device.
#include "Render/Target.h"

#include "Render/RenderDeviceInterface.h"
#include "Utils/Math.h"

namespace Render {

// Only the texture sizes are replaced by math::CeilPowerOfTwo when the device needs power-of-two
// textures; _width and _height keep the requested size. All four are stored as int16_t.
Target::Target(int width, int height)
    : _width(int16_t(width)),
      _height(int16_t(height)),
      _textureWidth(int16_t(width)),
      _textureHeight(int16_t(height)) {
    if (device->NeedsPowerOfTwoTextures()) {
        _textureWidth = int16_t(math::CeilPowerOfTwo(width));
        _textureHeight = int16_t(math::CeilPowerOfTwo(height));
    }
}

Target::~Target() {
    // The device is handed this target so that it can release the objects it made for it.
    device->ReleaseTargetObjects(this);
}

void Target::Bind(int channel, int drawFlags) {
    device->BindTargetTexture(this, channel, drawFlags);
}

}  // namespace Render
