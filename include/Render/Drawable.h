// Render::Drawable: anything drawn as one quad of a known size that can be
// hit-tested in its own pixels (textures and sprites).
// Depends on RefCounter only.
#pragma once

#include <vector>

#include "RefCounter.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"

namespace Render {

class SpriteBatch;

class Drawable : public virtual RefCounter {
public:
    ~Drawable() override = default;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // True where the drawn quad is opaque at (x, y), in its own pixels.
    virtual bool HitTest(int x, int y) const = 0;
    // Adds the quad to a sprite batch at a position.
    virtual void AddToBatch(SpriteBatch& batch, const FPoint& position) = 0;
    // Appends the quad's vertices (at depth z, in one colour) to a vertex list.
    virtual void AddVertices(std::vector<Vertex>& out, float z, Color color) = 0;
};

}  // namespace Render
