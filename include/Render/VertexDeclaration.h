// Vertex declarations: how the attributes of one vertex lie in memory, and the
// device's standard 24-byte vertex (position, colour bytes, texture coordinates)
// that immediate drawing, sprite batches and vertex lists share.
// A declaration is a pointer to a list of elements ended by an element with no
// components. Depends on Color only.
#pragma once

#include <cstdint>

#include "Utils/Color.h"

namespace Render {

// Which shader attribute an element feeds.
namespace VertexUsage {
constexpr int32_t Position = 0;   // "a_vertex"
constexpr int32_t Normal = 1;     // "a_normal"
constexpr int32_t Weights = 2;    // "a_weights"
constexpr int32_t Indices = 3;    // "a_indices"
constexpr int32_t Color = 4;      // "a_color"
constexpr int32_t TexCoord0 = 5;  // "a_texcoord"
constexpr int32_t TexCoord1 = 6;  // "a_texcoord1"
constexpr int32_t TexCoord2 = 7;  // "a_texcoord2"
constexpr int32_t Count = 8;
}  // namespace VertexUsage

// The type of an element's components.
namespace VertexType {
constexpr int32_t Byte = 0;
constexpr int32_t UnsignedByte = 1;
constexpr int32_t Short = 2;
constexpr int32_t UnsignedShort = 3;
constexpr int32_t Int = 4;
constexpr int32_t UnsignedInt = 5;
constexpr int32_t Float = 6;
}  // namespace VertexType

struct VertexElement {
    int32_t usage;
    // 1 to 4; 0 ends the list.
    int32_t count;
    int32_t type;
    // Integer components are mapped to 0..1.
    bool normalized;
    // Bytes from one vertex to the next.
    int32_t stride;
    // Byte offset of the element inside the vertex.
    int32_t offset;
};

typedef const VertexElement* VertexDeclaration;

// The standard vertex: 24 bytes, the colour as red, green, blue, alpha bytes.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    Color color;
    float u = 0.0f;
    float v = 0.0f;

    Vertex() = default;
    Vertex(float x, float y, float z, const Color& color, float u, float v)
        : x(x), y(y), z(z), color(color), u(u), v(v) {}
};
static_assert(sizeof(Vertex) == 24, "the standard vertex is 24 bytes");

// Position, colour and one set of texture coordinates, stride 24.
extern const VertexElement StandardVertexDeclaration[];
// Three floats of position only, stride 12: the stencil fill of clip planes.
extern const VertexElement ClipVertexDeclaration[];

// The number of texture-coordinate elements; a null declaration counts as one.
int TexCoordCount(VertexDeclaration decl);

}  // namespace Render
