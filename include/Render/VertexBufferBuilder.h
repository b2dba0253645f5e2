// A CPU array of standard vertices that its owner fills quad by quad, six vertices
// per quad (two independent triangles), and draws with one call from client memory.
// Serves widgets and effects that keep a fixed set of quads and rewrite some of
// them every frame. Main thread only.
// Depends on the render device (drawing, the current texture and colour) and the
// value types.
#pragma once

#include <cstdint>
#include <vector>

#include "Render/VertexDeclaration.h"
#include "Utils/Color.h"
#include "Utils/Vector3.h"

namespace Render {

class VertexBufferBuilder {
public:
    VertexBufferBuilder();
    virtual ~VertexBufferBuilder();

    // The count to draw becomes n; new vertices are default vertices.
    virtual void Resize(int n);
    virtual void ResizeQuads(int quads);
    // Writes quad q as the triangles (c0, c1, c2) and (c2, c1, c3): c0 top-left with
    // (uStart, vStart), c1 top-right, c2 bottom-left, c3 bottom-right with (uEnd, vEnd).
    // An index outside the buffer is reported and nothing is written.
    virtual void SetQuad(int quadIndex, const math::Vector3& c0, const math::Vector3& c1,
                         const math::Vector3& c2, const math::Vector3& c3, const Color& color0,
                         const Color& color1, const Color& color2, const Color& color3,
                         float uStart, float uEnd, float vStart, float vEnd);
    // A width x height quad centred on (x, y), turned by angle radians about its
    // centre; rectangle and texture coordinates are first mapped through the
    // device's current texture.
    virtual void SetQuadRotated(int quadIndex, float x, float y, float width, float height,
                                float angle, const Color& color, float uStart, float uEnd,
                                float vStart, float vEnd);
    // Triangles from client memory, the stored count of vertices.
    virtual void Draw();
    // Draws with every vertex alpha scaled by the current colour's alpha; the stored
    // vertices are unchanged afterwards.
    void DrawFaded();

    const std::vector<Vertex>& GetVertices() const { return _buffer; }
    int GetCount() const { return _count; }

private:
    bool QuadInRange(int quadIndex) const {
        return quadIndex >= 0 && int64_t(quadIndex) * 6 + 5 < int64_t(_buffer.size());
    }

    std::vector<Vertex> _buffer;
    int32_t _count = 0;
    // The faded draw's working copy, kept to avoid an allocation per frame.
    std::vector<Vertex> _faded;
};

}  // namespace Render
