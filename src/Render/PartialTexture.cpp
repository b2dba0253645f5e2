// Frames of an atlas: construction with rescaling to the atlas's drawn size, use of
// the atlas, mapping and trimming of texture coordinates and quads, and the hit test.
#include "Render/PartialTexture.h"

#include <algorithm>

#include "Core/Log.h"
#include "Core/ResourceLoadManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

float Clamp01(float value) {
    return std::min(1.0f, std::max(0.0f, value));
}

// Whether the texture rectangle reaches into the trimmed region at all.
bool Overlaps(const FRect& uv, const FRect& t) {
    return !(uv.xStart >= t.xEnd || t.xStart >= uv.xEnd || uv.yStart >= t.yEnd ||
             t.yStart >= uv.yEnd);
}

}  // namespace

PartialTexture::PartialTexture(Texture* atlas, int x, int y, int width, int height, int innerX,
                               int innerY, int frameWidth, int frameHeight, int alphaLimit,
                               int atlasWidth, int atlasHeight)
    : _atlas(atlas),
      _x(int16_t(x)),
      _y(int16_t(y)),
      _width(int16_t(width)),
      _height(int16_t(height)),
      _innerX(int16_t(innerX)),
      _innerY(int16_t(innerY)),
      _frameWidth(int16_t(frameWidth)),
      _frameHeight(int16_t(frameHeight)),
      _atlasWidth(int16_t(atlasWidth)),
      _atlasHeight(int16_t(atlasHeight)),
      _alphaLimit(int16_t(alphaLimit)) {
    // Frame and bitmap sizes start at the frame size and are scaled with the other values below.
    _rect_width = _bitmap_width = _frameWidth;
    _rect_height = _bitmap_height = _frameHeight;

    const int texW = _atlas ? _atlas->GetWidth() : 0;
    const int texH = _atlas ? _atlas->GetHeight() : 0;
    // A description written for another atlas size is brought to the drawn size.
    auto scale = [](int16_t& value, float k) { value = int16_t(int(value * k)); };
    // Example: a description for a 1024-wide atlas, drawn from a 512-wide texture, gives k = 0.5,
    // so _x = 300 becomes 150. A zero width skips scaling.
    if (_atlasWidth != 0) {
        const float k = float(texW) / float(_atlasWidth);
        for (int16_t* value :
             {&_rect_width, &_bitmap_width, &_x, &_width, &_innerX, &_frameWidth}) {
            scale(*value, k);
        }
    }
    // From here on, _atlasWidth is the texture's own width, which MapU divides by.
    _atlasWidth = int16_t(texW);
    if (_atlasHeight != 0) {
        const float k = float(texH) / float(_atlasHeight);
        for (int16_t* value :
             {&_rect_height, &_bitmap_height, &_y, &_height, &_innerY, &_frameHeight}) {
            scale(*value, k);
        }
    }
    _atlasHeight = int16_t(texH);
    Assert(texW != 0);
    Assert(texH != 0);

    // The description only: the atlas's pixels are never read through a frame, and
    // holding them here would keep them alive after the atlas has released them.
    if (_atlas) {
        image = _atlas->image;
        image.data.reset();
    }
}

PartialTexture::~PartialTexture() {
    // The handle is the atlas's: releasing this texture must not touch it.
    _tex = 0;
}

// A fixed figure whatever the frame's size, since the frame holds no pixels of its own.
int PartialTexture::GetMemoryInUse() const {
    return 176;
}

void PartialTexture::Load(int mode) {
    // _atlasInUse makes repeated Load calls take only one use of the atlas, and Unload gives back
    // exactly that one.
    if (!_atlasInUse && _atlas) {
        _atlasInUse = true;
        _atlas->BeginUse(mode);
    }
    Resource::Load(mode);
}

void PartialTexture::Unload(int mode) {
    if (_atlasInUse && _atlas) {
        _atlasInUse = false;
        // If the atlas's count is already at zero or below outside deferred mode, no use is given
        // back and only a warning is written.
        if (_atlas->GetUseCount() <= 0 && mode != ResourceLoadMode::Deferred) {
            WriteWarning("Inconsistent use_count in PartialTexture->texture \"" +
                         _atlas->GetName());
        } else {
            _atlas->EndUse(mode);
        }
    }
    Resource::Unload(mode);
}

// Loading a frame also requests its atlas, because the frame draws from the atlas's pixels.
void PartialTexture::OnLoadRequested(ResourceLoadManager& manager) {
    if (_atlas) {
        manager.RequestLoad(_atlas.get());
    }
}

void PartialTexture::OnUnloadRequested(ResourceLoadManager& manager) {
    if (_atlas) {
        manager.RequestUnload(_atlas.get());
    }
}

void PartialTexture::Bind(int channel, int drawFlags) {
    if (!_atlas) {
        return;
    }
    _atlas->Bind(channel, drawFlags);
    // _tex takes the atlas's GL name for drawing, and the destructor clears it so this frame never
    // releases that name.
    _tex = _atlas->GetHandle();
    device->SetCurrentTexture(this);
}

unsigned PartialTexture::GetHandle() const {
    return _atlas ? _atlas->GetHandle() : 0;
}

// Gives the stored part of the frame as fractions of its size; e.g. frame width 100, _innerX 10
// and _width 60 give x from 0.1 to 0.7.
FRect PartialTexture::TrimmedRegion() const {
    const float fw = float(_frameWidth);
    const float fh = float(_frameHeight);
    return FRect(_innerX / fw, (_innerX + _width) / fw, _innerY / fh, (_innerY + _height) / fh);
}

// Example: with _frameWidth 100, _x 300, _innerX 10 and _atlasWidth 1024, u = 0.1 gives 300/1024,
// the left edge of the stored pixels.
float PartialTexture::MapU(float u) const {
    return (_frameWidth * u + _x - _innerX) / float(_atlasWidth);
}

float PartialTexture::MapV(float v) const {
    return (_frameHeight * v + _y - _innerY) / float(_atlasHeight);
}

void PartialTexture::ScaleUvPoint(FPoint& uv) const {
    uv.x = MapU(uv.x);
    uv.y = MapV(uv.y);
    // The atlas then applies its own mapping on top of this one.
    if (_atlas) {
        _atlas->ScaleUvPoint(uv);
    }
}

void PartialTexture::ScaleUvRect2(FRect& rect, FRect& uv) const {
    // A frame without area has nothing to draw.
    const bool degenerate = _frameWidth <= 0 || _frameHeight <= 0;
    const FRect t = degenerate ? FRect(0, 0, 0, 0) : TrimmedRegion();
    if (degenerate || !Overlaps(uv, t)) {
        rect.xEnd = rect.xStart;
        rect.yEnd = rect.yStart;
        uv.xEnd = uv.xStart;
        uv.yEnd = uv.yStart;
        return;
    }
    // Each cut moves the screen edge by the share of the span that the UV edge loses; e.g. uv
    // 0..1, rect 0..200 and t.xStart 0.1 move rect.xStart to 20. The rect moves first because it
    // needs the uncut span.
    if (t.xStart > uv.xStart) {
        rect.xStart += (t.xStart - uv.xStart) / (uv.xEnd - uv.xStart) * (rect.xEnd - rect.xStart);
        uv.xStart = t.xStart;
    }
    if (uv.xEnd > t.xEnd) {
        rect.xEnd -= (uv.xEnd - t.xEnd) / (uv.xEnd - uv.xStart) * (rect.xEnd - rect.xStart);
        uv.xEnd = t.xEnd;
    }
    if (t.yStart > uv.yStart) {
        rect.yStart += (t.yStart - uv.yStart) / (uv.yEnd - uv.yStart) * (rect.yEnd - rect.yStart);
        uv.yStart = t.yStart;
    }
    if (uv.yEnd > t.yEnd) {
        rect.yEnd -= (uv.yEnd - t.yEnd) / (uv.yEnd - uv.yStart) * (rect.yEnd - rect.yStart);
        uv.yEnd = t.yEnd;
    }
    uv.xStart = MapU(uv.xStart);
    uv.xEnd = MapU(uv.xEnd);
    uv.yStart = MapV(uv.yStart);
    uv.yEnd = MapV(uv.yEnd);
    if (_atlas) {
        _atlas->ScaleUvRect2(rect, uv);
    }
    // Clamping after the atlas's mapping ends every coordinate in 0..1.
    uv.xStart = Clamp01(uv.xStart);
    uv.xEnd = Clamp01(uv.xEnd);
    uv.yStart = Clamp01(uv.yStart);
    uv.yEnd = Clamp01(uv.yEnd);
}

void PartialTexture::ScaleUvRect(math::Vector3& p0, math::Vector3& p1, math::Vector3& p2,
                                 math::Vector3& p3, FRect& uv) const {
    const bool degenerate = _frameWidth <= 0 || _frameHeight <= 0;
    const FRect t = degenerate ? FRect(0, 0, 0, 0) : TrimmedRegion();
    if (degenerate || !Overlaps(uv, t)) {
        p1 = p0;
        p2 = p0;
        p3 = p0;
        uv.xEnd = uv.xStart;
        uv.yEnd = uv.yStart;
        return;
    }
    // Each cut edge moves by the frame pixels it loses, along the quad's own edges,
    // so a quad given by corners is cut exactly as the same quad given as a rectangle.
    math::Vector3 du0, du1;
    // Steps are computed only when an edge is cut, so a zero-width uv span never divides. Example:
    // uv 0..1, _frameWidth 100 and p1 - p0 200 units long give 2 units per pixel; t.xStart 0.1
    // then cuts 10 pixels, moving p0 by 20.
    if (uv.xStart < t.xStart || uv.xEnd > t.xEnd) {
        const float perPixel = 1.0f / ((uv.xEnd - uv.xStart) * _frameWidth);
        du0 = (p1 - p0) * perPixel;
        du1 = (p3 - p2) * perPixel;
    }
    if (t.xStart > uv.xStart) {
        const float pixels = (t.xStart - uv.xStart) * _frameWidth;
        p0 += du0 * pixels;
        p2 += du1 * pixels;
        // A cut edge goes straight to the stored pixels' edge in the atlas, which equals
        // MapU(t.xStart).
        uv.xStart = float(_x) / _atlasWidth;
    } else {
        uv.xStart = MapU(uv.xStart);
    }
    if (uv.xEnd > t.xEnd) {
        const float pixels = (uv.xEnd - t.xEnd) * _frameWidth;
        p1 -= du0 * pixels;
        p3 -= du1 * pixels;
        uv.xEnd = float(_x + _width) / _atlasWidth;
    } else {
        uv.xEnd = MapU(uv.xEnd);
    }
    math::Vector3 dv0, dv1;
    // Vertical steps come from the corners after the horizontal cut has moved them.
    if (uv.yStart < t.yStart || uv.yEnd > t.yEnd) {
        const float perPixel = 1.0f / ((uv.yEnd - uv.yStart) * _frameHeight);
        dv0 = (p2 - p0) * perPixel;
        dv1 = (p3 - p1) * perPixel;
    }
    if (t.yStart > uv.yStart) {
        const float pixels = (t.yStart - uv.yStart) * _frameHeight;
        p0 += dv0 * pixels;
        p1 += dv1 * pixels;
        uv.yStart = float(_y) / _atlasHeight;
    } else {
        uv.yStart = MapV(uv.yStart);
    }
    if (uv.yEnd > t.yEnd) {
        const float pixels = (uv.yEnd - t.yEnd) * _frameHeight;
        p2 -= dv0 * pixels;
        p3 -= dv1 * pixels;
        uv.yEnd = float(_y + _height) / _atlasHeight;
    } else {
        uv.yEnd = MapV(uv.yEnd);
    }
    if (_atlas) {
        _atlas->ScaleUvRect(p0, p1, p2, p3, uv);
    }
}

bool PartialTexture::IsTransparentAt(int x, int y) const {
    // Converts drawn-size coordinates back to frame pixels using the prescale factors.
    if (_prescaleX != 0.0f) {
        x = int(x / _prescaleX);
    } else {
        Assert(false);
    }
    if (_prescaleY != 0.0f) {
        y = int(y / _prescaleY);
    } else {
        Assert(false);
    }
    // Points outside the stored pixels are transparent. With _alphaLimit 0, every point inside
    // them counts as opaque.
    if (x < _innerX || x >= _innerX + _width || y < _innerY || y >= _innerY + _height) {
        return true;
    }
    if (_alphaLimit == 0) {
        return false;
    }
    // Example: _x 300, _innerX 10 and x = 15 query atlas pixel 305. Without an atlas, the point is
    // transparent.
    return !_atlas || _atlas->IsTransparentAt(_x + x - _innerX, _y + y - _innerY);
}

}  // namespace Render
