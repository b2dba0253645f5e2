// Render::Target: an off-screen colour texture, optionally with depth and stencil
// buffers, that the render device draws into and that is then bound like any other
// texture. Only the device makes targets (CreateRenderTarget), and a target gives
// its GL objects back to the device when its last reference goes.
// Depends on Bindable and the render device.
#pragma once

#include <cstdint>

#include "PixelType.h"
#include "Render/Bindable.h"

namespace Render {

// What a new target is made with besides its size.
struct TargetDescription {
    // An uncompressed colour layout: RGBA8888, RGBA4444, RGBA5551, RGB888 or RGB565.
    uint8_t format = EnginePixelType::RGBA8888;
    bool depth = false;
    bool stencil = false;
    // Kept with the target for its user; the device does not read it.
    uint32_t value = 0;
};

class Target : public Bindable {
public:
    typedef boost::intrusive_ptr<Target> HardPtr;

    // Bits of the flags.
    static constexpr uint8_t kEmpty = 1;
    static constexpr uint8_t kDepth = 2;
    static constexpr uint8_t kStencil = 4;
    static constexpr uint8_t kHasValue = 8;

    // No GL objects yet. The texture size is the asked one, rounded up to powers of
    // two when the device needs them.
    Target(int width, int height);
    ~Target() override;

    // True until rendering into the target first begins.
    bool IsEmpty() const override { return (_flags & kEmpty) != 0; }
    void Bind(int channel = 0, int drawFlags = 0) override;
    unsigned GetHandle() const override { return _colorTexture; }
    int GetKind() const override { return BindableKind::Target; }

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    int GetTextureWidth() const { return _textureWidth; }
    int GetTextureHeight() const { return _textureHeight; }
    uint8_t GetFormat() const { return _format; }
    uint32_t GetValue() const { return _value; }
    uint8_t GetFlags() const { return _flags; }
    bool HasDepth() const { return (_flags & kDepth) != 0; }
    bool HasStencil() const { return (_flags & kStencil) != 0; }
    // The renderbuffer of the depth buffer: a packed depth-stencil buffer, or the
    // stencil buffer when only that was asked for. 0 when there is none.
    unsigned GetDepthBuffer() const { return _depthBuffer; }
    // A stencil buffer apart from the depth buffer; 0 when there is none.
    unsigned GetStencilBuffer() const { return _stencilBuffer; }

private:
    friend class RenderDeviceGLES2;

    unsigned _colorTexture = 0;
    unsigned _depthBuffer = 0;
    unsigned _stencilBuffer = 0;
    int16_t _width = 0;
    int16_t _height = 0;
    int16_t _textureWidth = 0;
    int16_t _textureHeight = 0;
    uint8_t _format = EnginePixelType::RGBA8888;
    uint32_t _value = 0;
    uint8_t _flags = kEmpty;
};

}  // namespace Render
