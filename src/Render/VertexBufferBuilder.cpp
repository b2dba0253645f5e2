// The vertex-buffer builder: quad layout, rotation and the faded draw.
#include "Render/VertexBufferBuilder.h"

#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/FRect.h"
#include "Utils/Math.h"

namespace Render {

namespace {

void WriteQuad(Vertex* out, const math::Vector3 (&corners)[4], const Color (&colors)[4],
               float uStart, float uEnd, float vStart, float vEnd) {
    // Corner c0 takes (uStart, vStart), c1 (uEnd, vStart), c2 (uStart, vEnd) and c3 (uEnd, vEnd).
    const float us[4] = {uStart, uEnd, uStart, uEnd};
    const float vs[4] = {vStart, vStart, vEnd, vEnd};
    // Triangles (c0, c1, c2) and (c2, c1, c3).
    static const int order[6] = {0, 1, 2, 2, 1, 3};
    // out must have room for six vertices, which SetQuad and SetQuadRotated check through
    // QuadInRange.
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        Vertex& v = out[i];
        v.x = corners[c].x;
        v.y = corners[c].y;
        v.z = corners[c].z;
        v.color = colors[c];
        v.u = us[c];
        v.v = vs[c];
    }
}

}  // namespace

VertexBufferBuilder::VertexBufferBuilder() = default;

VertexBufferBuilder::~VertexBufferBuilder() = default;

void VertexBufferBuilder::Resize(int n) {
    // A negative count gives an empty buffer.
    if (n < 0) {
        n = 0;
    }
    _count = n;
    _buffer.resize(static_cast<size_t>(n));
}

void VertexBufferBuilder::ResizeQuads(int quads) {
    // Each quad takes six vertices, so 10 quads size the buffer to 60.
    Resize(quads * 6);
}

void VertexBufferBuilder::SetQuad(int quadIndex, const math::Vector3& c0, const math::Vector3& c1,
                                  const math::Vector3& c2, const math::Vector3& c3,
                                  const Color& color0, const Color& color1, const Color& color2,
                                  const Color& color3, float uStart, float uEnd, float vStart,
                                  float vEnd) {
    // With 60 vertices the highest index allowed is 9, whose last vertex is 59.
    Assert(quadIndex >= 0 && quadIndex * 6 + 5 < (int)_buffer.size());
    // Out-of-range writes are skipped in builds where the assert does not stop the program.
    if (!QuadInRange(quadIndex)) {
        return;
    }
    const math::Vector3 corners[4] = {c0, c1, c2, c3};
    const Color colors[4] = {color0, color1, color2, color3};
    WriteQuad(&_buffer[quadIndex * 6], corners, colors, uStart, uEnd, vStart, vEnd);
}

void VertexBufferBuilder::SetQuadRotated(int quadIndex, float x, float y, float width, float height,
                                         float angle, const Color& color, float uStart, float uEnd,
                                         float vStart, float vEnd) {
    // The report's condition text is kept exactly as written here.
    // clang-format off
    Assert(quadIndex >=0 && quadIndex * 6 + 5 < (int)_buffer.size());
    // clang-format on
    if (!QuadInRange(quadIndex)) {
        return;
    }
    // The rectangle is centred on (x, y). It and the UVs go to the device's TransformCurrentUV
    // before rotation, so the corners are built from what it leaves in rect.
    FRect rect(x - width / 2, x + width / 2, y - height / 2, y + height / 2);
    FRect uv(uStart, uEnd, vStart, vEnd);
    device->TransformCurrentUV(rect, uv);
    float s = 0.0f;
    float c = 1.0f;
    // An angle of 0 skips the trigonometry; s = 0 and c = 1 make turn return its input.
    if (angle != 0.0f) {
        s = math::Sin(angle);
        c = math::Cos(angle);
    }
    // Each corner is rotated about (x, y). With s = 1 and c = 0, the point (x + 1, y) becomes (x,
    // y + 1).
    auto turn = [&](float px, float py) {
        return math::Vector3((px - x) * c - (py - y) * s + x, (py - y) * c + (px - x) * s + y,
                             0.0f);
    };
    const math::Vector3 corners[4] = {turn(rect.xStart, rect.yStart), turn(rect.xEnd, rect.yStart),
                                      turn(rect.xStart, rect.yEnd), turn(rect.xEnd, rect.yEnd)};
    const Color colors[4] = {color, color, color, color};
    WriteQuad(&_buffer[quadIndex * 6], corners, colors, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void VertexBufferBuilder::Draw() {
    // An empty builder issues no draw call.
    if (_count == 0) {
        return;
    }
    // The device gets the builder's whole vertex count and the standard vertex declaration.
    device->DrawPrimitives(PrimitiveType::Triangles, _buffer.data(), StandardVertexDeclaration, 0,
                           _count);
}

void VertexBufferBuilder::DrawFaded() {
    const uint8_t a = device->GetCurrentColor().alpha;
    // At full alpha the stored vertices are drawn as they are.
    if (a == 255) {
        Draw();
        return;
    }
    // Draw a faded copy so the stored alphas stay as their owner wrote them.
    _faded = _buffer;
    // After the copy and the swap, _buffer holds the copy that gets faded and _faded holds the
    // original; the second swap restores it.
    _faded.swap(_buffer);
    for (Vertex& v : _buffer) {
        // The alphas are multiplied in int: a stored 200 under a current alpha of 128 gives 25600
        // / 255 = 100.
        v.color.alpha = static_cast<uint8_t>(v.color.alpha * a / 255);
    }
    Draw();
    _faded.swap(_buffer);
}

}  // namespace Render
