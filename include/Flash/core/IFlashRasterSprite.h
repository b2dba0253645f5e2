// IFlashRasterSprite: a textured rectangle of the display list, optionally drawn as
// a nine-slice or regular grid.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Main thread only. Depends on IFlashDisplayObject.
#pragma once

#include <cstdint>

#include "Flash/core/IFlashDisplayObject.h"

namespace Render {
class Texture;
}

class IFlashRasterSprite : public IFlashDisplayObject {
public:
    static constexpr int32_t kInterfaceId = 4;

    // Null when the sprite has no texture.
    virtual Render::Texture* getTextureData() = 0;
    // The box as fractions of the sprite's base geometry.
    virtual void setCustomBox(float left, float top, float right, float bottom) = 0;
    virtual void getCustomBox(float& left, float& top, float& right, float& bottom) = 0;
    virtual void setSlice9Grid(float left, float top, float right, float bottom) = 0;
    virtual void getTexCoords(float& u0, float& v0, float& u1, float& v1) = 0;
    virtual void getRect(float& x1, float& y1, float& x2, float& y2) = 0;
    virtual void setGridMode2(int columns, int rows) = 0;

protected:
    ~IFlashRasterSprite() = default;
};
