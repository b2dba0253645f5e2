// Render::PartialTexture: one frame of an atlas texture, drawn from the atlas's GPU
// texture. It has no image or GPU texture of its own: binding it binds the atlas,
// texture coordinates over the full frame are mapped into the frame's rectangle of
// the atlas, quads are clipped to the trimmed (non-empty) part of the frame, and the
// hit test asks the atlas. Sheets make them.
//
// All sizes refer to the atlas's drawn size; a frame described for another atlas
// size is rescaled when it is made. Main thread only.
// Depends on the texture and the render device.
#pragma once

#include <cstdint>

#include "Render/Texture.h"

namespace Render {

class PartialTexture : public Texture {
public:
    typedef boost::intrusive_ptr<PartialTexture> HardPtr;

    // The frame's trimmed rectangle (x, y, width, height) in the atlas, y from the
    // bottom; the rectangle's offset inside the full frame (innerX, innerY, innerY
    // from the bottom); the full frame size. alphaLimit 0 makes the trimmed rectangle
    // opaque, any other value leaves the hit test to the atlas. atlasWidth and
    // atlasHeight are the atlas size the values were written for; 0 takes the atlas's
    // drawn size as it is.
    PartialTexture(Texture* atlas, int x, int y, int width, int height, int innerX, int innerY,
                   int frameWidth, int frameHeight, int alphaLimit, int atlasWidth,
                   int atlasHeight);
    ~PartialTexture() override;

    // Resource: using the frame uses the atlas.
    int GetMemoryInUse() const override;
    void Load(int mode) override;
    void Unload(int mode) override;
    void OnLoadRequested(ResourceLoadManager& manager) override;
    void OnUnloadRequested(ResourceLoadManager& manager) override;

    void ReadInfo(const std::string&) override {}
    bool NeedsUvScale() const override { return true; }
    // Frame coordinates into the atlas, then the atlas's own scaling.
    void ScaleUvPoint(FPoint& uv) const override;
    // The quad given by four corners (p0 at the texture's start corner, p1 along u,
    // p2 along v) is cut to the trimmed part, then mapped.
    void ScaleUvRect(math::Vector3& p0, math::Vector3& p1, math::Vector3& p2, math::Vector3& p3,
                     FRect& uv) const override;
    // The rectangle is cut to the trimmed part, then mapped; a texture rectangle
    // wholly in the transparent margin gives an empty quad.
    void ScaleUvRect2(FRect& rect, FRect& uv) const override;
    // Transparent outside the trimmed rectangle (its right and top edges included).
    bool IsTransparentAt(int x, int y) const override;
    // A frame has no image of its own to decode.
    std::unique_ptr<DecodedImage> DecodeImage(const std::string&, bool) const override {
        return nullptr;
    }
    void SetImage(const Image&) override {}
    // Forgets the atlas's handle; the atlas's GPU texture is never touched.
    void DestroyGpuTexture() override { _tex = 0; }

    // Binds the atlas; the device's current texture becomes this frame, so that
    // drawing maps coordinates through it.
    void Bind(int channel = 0, int drawFlags = 0) override;
    unsigned GetHandle() const override;
    int GetKind() const override { return BindableKind::PartialTexture; }

    Texture* GetAtlas() const { return _atlas.get(); }
    int GetX() const { return _x; }
    int GetY() const { return _y; }
    int GetTrimmedWidth() const { return _width; }
    int GetTrimmedHeight() const { return _height; }
    int GetInnerX() const { return _innerX; }
    int GetInnerY() const { return _innerY; }
    int GetFrameWidth() const { return _frameWidth; }
    int GetFrameHeight() const { return _frameHeight; }
    int GetAtlasWidth() const { return _atlasWidth; }
    int GetAtlasHeight() const { return _atlasHeight; }
    int GetFrameAlphaLimit() const { return _alphaLimit; }

private:
    // The trimmed part as a share of the full frame.
    FRect TrimmedRegion() const;
    float MapU(float u) const;
    float MapV(float v) const;

    Texture::HardPtr _atlas;
    int16_t _x;
    int16_t _y;
    int16_t _width;
    int16_t _height;
    int16_t _innerX;
    int16_t _innerY;
    int16_t _frameWidth;
    int16_t _frameHeight;
    int16_t _atlasWidth;
    int16_t _atlasHeight;
    int16_t _alphaLimit;
    // Whether this frame holds a use of the atlas: begun by the first load, ended by
    // the unload, whether or not a background load of the frame has finished.
    bool _atlasInUse = false;
};

}  // namespace Render
