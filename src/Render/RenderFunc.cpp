// The drawing colour stack and the immediate drawing functions.
#include "Render/RenderFunc.h"

#include <algorithm>
#include <deque>

#include "Render/Texture.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"

namespace Render {

namespace {

// Each entry already holds the product of everything pushed before it.
std::deque<Color> _colorStack;

bool CheckUV(const FRect& uv) {
    return 0.0f <= uv.xStart && uv.xStart <= 1.0f && 0.0f <= uv.xEnd && uv.xEnd <= 1.0f &&
           0.0f <= uv.yStart && uv.yStart <= 1.0f && 0.0f <= uv.yEnd && uv.yEnd <= 1.0f;
}

// Only a clamping texture makes coordinates outside [0, 1] a mistake.
bool CurrentTextureClamps() {
    // A missing texture counts as not clamping, so untextured draws skip the check.
    Texture* texture = device->GetCurrentTexture();
    return texture != nullptr && texture->_addressMode == TextureAddress::Clamp;
}

Vertex MakeVertex(const math::Vector3& p, const Color& c, float u, float v) {
    Vertex vertex;
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
    vertex.color = c;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// The quad of the rectangle in the current colour, after the alpha shortcut and
// the texture-coordinate check.
void DrawCurrentColorQuad(const FRect& rect, const FRect& uv) {
    // The device colour already holds the colour-stack top set by PushColor and PopColor. A fully
    // transparent colour draws nothing. The corner order is the triangle-strip order
    // DrawQuadColors expects.
    const Color c = device->GetCurrentColor();
    if (c.alpha == 0) {
        return;
    }
    if (CurrentTextureClamps()) {
        Assert(CheckUV(uv));
    }
    DrawQuadPoints(math::Vector3(rect.xStart, rect.yStart, 0.0f),
                   math::Vector3(rect.xEnd, rect.yStart, 0.0f),
                   math::Vector3(rect.xStart, rect.yEnd, 0.0f),
                   math::Vector3(rect.xEnd, rect.yEnd, 0.0f), c, c, c, c, uv);
}

// Maps the whole texture's rectangle and texture coordinates as drawn; used by the
// soft-edged bars.
struct BarGeometry {
    // rect starts as the texture's full size and uv as the full 0..1 range. Both are passed to
    // ScaleUvRect2, and the derived fields below are computed from rect afterwards.
    FRect rect{0, 0, 0, 0};
    FRect uv{0, 1, 0, 1};
    float width = 0;  // of the drawn pixels
    float height = 0;
    float first = 0;  // share of the full width where the drawn pixels start
    float last = 0;   // and end
};

// Binds the texture, then derives where its drawn pixels lie within its full width. With a full
// width of 200 and a rect of 20..180, first is 0.1 and last is 0.9. A zero width gives 0 for both.
BarGeometry PrepareBar(Texture* texture, float part, float blurring) {
    Assert(0.0f <= part && part <= 1.0f);
    Assert(blurring > 0.0f);
    texture->Bind(0, 0);
    BarGeometry g;
    const float fullWidth = static_cast<float>(texture->GetWidth());
    const float fullHeight = static_cast<float>(texture->GetHeight());
    g.rect = FRect(0.0f, fullWidth, 0.0f, fullHeight);
    texture->ScaleUvRect2(g.rect, g.uv);
    g.width = g.rect.xEnd - g.rect.xStart;
    g.height = g.rect.yEnd - g.rect.yStart;
    g.first = fullWidth > 0 ? g.rect.xStart / fullWidth : 0.0f;
    g.last = fullWidth > 0 ? g.rect.xEnd / fullWidth : 0.0f;
    return g;
}

}  // namespace

void PushColor(const Color& color) {
    // Each entry stores the product with everything beneath it, so PopColor restores the previous
    // colour without dividing. Pushing half alpha twice leaves a quarter.
    const Color top = GetColorStackTop() * color;
    device->SetCurrentColor(top);
    _colorStack.push_back(top);
}

void PopColor() {
    // An unmatched pop resets the device colour to Color() and leaves the stack empty.
    Assert(!_colorStack.empty());
    if (_colorStack.empty()) {
        device->SetCurrentColor(Color());
        return;
    }
    _colorStack.pop_back();
    device->SetCurrentColor(GetColorStackTop());
}

// Every call pushes exactly one entry, so each one pairs with a PopColor.
void PushAlphaMultiplier(float multiplier) {
    if (multiplier == 1.0f) {
        // The device colour already equals the top.
        _colorStack.push_back(GetColorStackTop());
        return;
    }
    Assert(0.0f <= multiplier && multiplier <= 1.0f);
    // Also catches NaN, which fails both comparisons.
    if (!(multiplier >= 0.0f)) {
        multiplier = 0.0f;
    } else if (multiplier > 1.0f) {
        multiplier = 1.0f;
    }
    // Only alpha changes; 0.2 * 255 = 51 becomes the pushed alpha.
    PushColor(Color(255, 255, 255, static_cast<uint8_t>(math::Round(multiplier * 255.0f))));
}

size_t GetColorStackSize() {
    return _colorStack.size();
}

Color GetColorStackTop() {
    // An empty stack reports the default Color().
    return _colorStack.empty() ? Color() : _colorStack.back();
}

// Records the current mode before switching, so the destructor can restore it.
MatrixScope::MatrixScope(MatrixMode mode) : _previous(device->GetMatrixMode()), _mode(mode) {
    device->SetMatrixMode(_mode);
    device->PushMatrix();
}

// Switches back to _mode before popping, so a mode change inside the scope still pops the stack it
// pushed.
MatrixScope::~MatrixScope() {
    device->SetMatrixMode(_mode);
    device->PopMatrix();
    device->SetMatrixMode(_previous);
}

void DrawLine(const FPoint& a, const FPoint& b) {
    DrawLine3D(math::Vector3(a.x, a.y, 0.0f), math::Vector3(b.x, b.y, 0.0f));
}

// Uses the current colour with no transparent shortcut. Both texture coordinates are zero.
void DrawLine3D(const math::Vector3& a, const math::Vector3& b) {
    const Color c = device->GetCurrentColor();
    const Vertex vertices[2] = {MakeVertex(a, c, 0.0f, 0.0f), MakeVertex(b, c, 0.0f, 0.0f)};
    device->DrawPrimitives(PrimitiveType::Lines, vertices, StandardVertexDeclaration, 0, 2);
}

void DrawRect(const FRect& rect, const FRect& uv) {
    DrawCurrentColorQuad(rect, uv);
}

// Any orientation outside 0..3 draws nothing.
void DrawRectOriented(const FRect& rect, const FRect& uv, int orientation) {
    if (orientation < 0 || orientation > 3) {
        return;
    }
    const Color c = device->GetCurrentColor();
    if (c.alpha == 0) {
        return;
    }
    if (CurrentTextureClamps()) {
        Assert(CheckUV(uv));
    }
    // Texture corners of (xStart, yStart), (xEnd, yStart), (xStart, yEnd), (xEnd, yEnd)
    // for each orientation.
    const FPoint s0(uv.xStart, uv.yStart), s1(uv.xEnd, uv.yStart), s2(uv.xStart, uv.yEnd),
        s3(uv.xEnd, uv.yEnd);
    // Row 0 keeps the corners as they are; each later row turns the texture a further quarter turn
    // over the same quad, and row 2 reverses all four corners.
    const FPoint turned[4][4] = {
        {s0, s1, s2, s3}, {s1, s3, s0, s2}, {s3, s2, s1, s0}, {s2, s0, s3, s1}};
    const FPoint* t = turned[orientation];
    DrawQuadColors(math::Vector3(rect.xStart, rect.yStart, 0.0f),
                   math::Vector3(rect.xEnd, rect.yStart, 0.0f),
                   math::Vector3(rect.xStart, rect.yEnd, 0.0f),
                   math::Vector3(rect.xEnd, rect.yEnd, 0.0f), c, c, c, c, t[0], t[1], t[2], t[3]);
}

void DrawQuad(float x, float y, float width, float height, const FRect& uv) {
    DrawCurrentColorQuad(FRect(x, x + width, y, y + height), uv);
}

// Always samples the whole 0..1 texture range, so no coordinate check is needed.
void DrawRectFull(const IRect& rect) {
    const Color c = device->GetCurrentColor();
    if (c.alpha == 0) {
        return;
    }
    const FRect r(rect);
    DrawQuadPoints(math::Vector3(r.xStart, r.yStart, 0.0f), math::Vector3(r.xEnd, r.yStart, 0.0f),
                   math::Vector3(r.xStart, r.yEnd, 0.0f), math::Vector3(r.xEnd, r.yEnd, 0.0f), c, c,
                   c, c, FRect(0.0f, 1.0f, 0.0f, 1.0f));
}

void DrawRectPart(const IRect& rect, float uStart, float uEnd, float vStart, float vEnd) {
    DrawCurrentColorQuad(FRect(rect), FRect(uStart, uEnd, vStart, vEnd));
}

void DrawQuadUV(int x, int y, int width, int height, float uStart, float uEnd, float vStart,
                float vEnd) {
    DrawCurrentColorQuad(FRect(IRect(x, y, width, height)), FRect(uStart, uEnd, vStart, vEnd));
}

// Unlike the other helpers, this multiplies its own corner colours by the colour-stack top and has
// no transparent shortcut. An empty stack leaves the colours as given.
void DrawRectGradient(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                      const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                      const Color& c3, float uStart, float uEnd, float vStart, float vEnd) {
    Color colors[4] = {c0, c1, c2, c3};
    if (!_colorStack.empty()) {
        for (Color& c : colors) {
            c *= _colorStack.back();
        }
    }
    if (CurrentTextureClamps()) {
        Assert(CheckUV(FRect(uStart, uEnd, vStart, vEnd)));
    }
    DrawQuadColors(p0, p1, p2, p3, colors[0], colors[1], colors[2], colors[3],
                   FPoint(uStart, vStart), FPoint(uEnd, vStart), FPoint(uStart, vEnd),
                   FPoint(uEnd, vEnd));
}

// The four vertices form a triangle strip of p0 p1 p2 and p1 p2 p3, so p3 must be the corner
// opposite p0.
void DrawQuadColors(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                    const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                    const Color& c3, const FPoint& t0, const FPoint& t1, const FPoint& t2,
                    const FPoint& t3) {
    const Vertex vertices[4] = {MakeVertex(p0, c0, t0.x, t0.y), MakeVertex(p1, c1, t1.x, t1.y),
                                MakeVertex(p2, c2, t2.x, t2.y), MakeVertex(p3, c3, t3.x, t3.y)};
    device->DrawPrimitives(PrimitiveType::TriangleStrip, vertices, StandardVertexDeclaration, 0, 4);
}

void DrawQuadPoints(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                    const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                    const Color& c3, const FRect& uv) {
    DrawQuadColors(p0, p1, p2, p3, c0, c1, c2, c3, FPoint(uv.xStart, uv.yStart),
                   FPoint(uv.xEnd, uv.yStart), FPoint(uv.xStart, uv.yEnd),
                   FPoint(uv.xEnd, uv.yEnd));
}

// Fills the bar from the left up to part of the full width. f maps part onto the drawn pixels:
// with first 0.1, last 0.9 and part 0.5, f = 0.4 / 0.8 = 0.5, so 80 of 160 drawn pixels are solid.
void DrawTexturePartSoftEdge(Texture* texture, const FPoint& position, float part, float blurring) {
    Assert(texture);
    if (texture == nullptr) {
        return;
    }
    const BarGeometry g = PrepareBar(texture, part, blurring);
    float f;
    if (part < g.first) {
        f = 0.0f;
    } else if (part > g.last) {
        f = 1.0f;
    } else {
        f = g.last > g.first ? (part - g.first) / (g.last - g.first) : 1.0f;
    }
    const float du = g.uv.xEnd - g.uv.xStart;
    const float solid = f * g.width;
    const float solidUEnd = g.uv.xStart + f * du;
    const float x = position.x + g.rect.xStart;
    const float y = position.y + g.rect.yStart;
    DrawQuad(x, y, solid, g.height, FRect(g.uv.xStart, solidUEnd, g.uv.yStart, g.uv.yEnd));

    // The soft edge fades from opaque to clear right of the solid part. It is clipped to the width
    // that remains and skipped when nothing is solid or nothing remains.
    const float soft = std::min(blurring, g.width - solid);
    if (soft > 0.0f && f > 0.0f) {
        const math::Vector3 p0(x + solid, y, 0.0f);
        const Color opaque(255, 255, 255, 255);
        const Color clear(255, 255, 255, 0);
        // Clamped so the faded part never samples past 1.
        const float uEnd = std::min(1.0f, g.uv.xStart + (f + soft / g.width) * du);
        DrawRectGradient(p0, p0 + math::Vector3(soft, 0, 0), p0 + math::Vector3(0, g.height, 0),
                         p0 + math::Vector3(soft, g.height, 0), opaque, clear, opaque, clear,
                         solidUEnd, uEnd, g.uv.yStart, g.uv.yEnd);
    }
}

// Fills the bar from the right. With first 0.1, last 0.9 and part 0.3, f = (0.3 - 0.1) / 0.8 =
// 0.25, so the rightmost 40 of 160 pixels are solid, starting 120 pixels in.
void DrawTextureRestSoftEdge(Texture* texture, const FPoint& position, float part, float blurring) {
    Assert(texture);
    if (texture == nullptr) {
        return;
    }
    const BarGeometry g = PrepareBar(texture, part, blurring);
    float f;
    if (1.0f - part > g.last) {
        f = 0.0f;
    } else if (1.0f - part < g.first) {
        f = 1.0f;
    } else {
        f = g.last > g.first ? (part - (1.0f - g.last)) / (g.last - g.first) : 1.0f;
    }
    const float du = g.uv.xEnd - g.uv.xStart;
    const float solid = f * g.width;
    const float solidUStart = g.uv.xStart + (1.0f - f) * du;
    const float x = position.x + g.rect.xStart;
    const float y = position.y + g.rect.yStart;
    DrawQuad(x + g.width - solid, y, solid, g.height,
             FRect(solidUStart, g.uv.xEnd, g.uv.yStart, g.uv.yEnd));

    // The fade sits left of the solid part, clear on its left and opaque where it meets the solid
    // quad.
    const float soft = std::min(blurring, g.width - solid);
    if (soft > 0.0f && f > 0.0f) {
        const math::Vector3 p0(x + g.width - solid - soft, y, 0.0f);
        const Color opaque(255, 255, 255, 255);
        const Color clear(255, 255, 255, 0);
        // Clamped so the faded part never samples below 0.
        const float uStart = std::max(0.0f, g.uv.xStart + ((1.0f - f) - soft / g.width) * du);
        DrawRectGradient(p0, p0 + math::Vector3(soft, 0, 0), p0 + math::Vector3(0, g.height, 0),
                         p0 + math::Vector3(soft, g.height, 0), clear, opaque, clear, opaque,
                         uStart, solidUStart, g.uv.yStart, g.uv.yEnd);
    }
}

}  // namespace Render
