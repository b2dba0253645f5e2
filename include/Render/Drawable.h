// Render::Drawable: anything drawn as one quad of a known size that can be
// hit-tested in its own pixels (textures and sprites).
// Depends on RefCounter only.
#pragma once

#include "RefCounter.h"

namespace Render {

class Drawable : public virtual RefCounter {
public:
    ~Drawable() override = default;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // True where the drawn quad is opaque at (x, y), in its own pixels.
    virtual bool HitTest(int x, int y) const = 0;
};

}  // namespace Render
