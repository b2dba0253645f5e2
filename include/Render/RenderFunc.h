// Immediate drawing through the global render device, and the drawing colour stack.
//
// The colour stack tints everything drawn: each entry is the product of all
// colours pushed before it, and the device's current colour always equals the top
// (opaque white when the stack is empty). A scene may only begin with an empty
// stack. The drawing functions send their quads at once, as 4-vertex triangle
// strips in the corner order (xStart, yStart), (xEnd, yStart), (xStart, yEnd),
// (xEnd, yEnd). Main thread only.
// Depends on the render device, the value types and the checks.
#pragma once

#include <cstddef>

#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/IRect.h"
#include "Utils/Vector3.h"
#include "Render/RenderDeviceInterface.h"

namespace Render {

class Texture;

// Colour stack.
void PushColor(const Color& color);
// Popping an empty stack is refused with a report; the stack stays empty.
void PopColor();
// Pushes a fading step: the top with its alpha scaled by the multiplier. Undone
// with PopColor. A multiplier outside [0, 1] is reported and clamped.
void PushAlphaMultiplier(float multiplier);
size_t GetColorStackSize();
// The whole current tint: the top, or opaque white when the stack is empty.
Color GetColorStackTop();

class ColorScope {
public:
    explicit ColorScope(const Color& color) { PushColor(color); }
    ~ColorScope() { PopColor(); }
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;
};

// Pushes the matrix of a mode and restores it, and the mode that was current, when
// the scope ends.
class MatrixScope {
public:
    explicit MatrixScope(MatrixMode mode);
    ~MatrixScope();
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    MatrixMode _previous;
    MatrixMode _mode;
};

// Lines in the current colour.
void DrawLine(const FPoint& a, const FPoint& b);
void DrawLine3D(const math::Vector3& a, const math::Vector3& b);

// Quads in the current colour. A current colour of alpha 0 draws nothing. With a
// clamping texture current, texture coordinates outside [0, 1] are reported.
void DrawRect(const FRect& rect, const FRect& uv);
// The texture corners turned by an orientation code 0 to 3; others draw nothing.
void DrawRectOriented(const FRect& rect, const FRect& uv, int orientation);
void DrawQuad(float x, float y, float width, float height, const FRect& uv);
void DrawRectFull(const IRect& rect);
void DrawRectPart(const IRect& rect, float uStart, float uEnd, float vStart, float vEnd);
void DrawQuadUV(int x, int y, int width, int height, float uStart, float uEnd, float vStart,
                float vEnd);

// A quad with one colour per corner, each tinted by the colour-stack top.
void DrawRectGradient(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                      const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                      const Color& c3, float uStart, float uEnd, float vStart, float vEnd);
// The strip exactly as given: vertex i is corner i with colour i and texture point i.
void DrawQuadColors(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                    const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                    const Color& c3, const FPoint& t0, const FPoint& t1, const FPoint& t2,
                    const FPoint& t3);
// The strip with the texture corners in the standard corner order.
void DrawQuadPoints(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2,
                    const math::Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                    const Color& c3, const FRect& uv);

// Horizontal bars: the leading (Part) or trailing (Rest) fraction `part` of the
// texture, with an alpha fade `blurring` pixels wide beyond the cut.
void DrawTexturePartSoftEdge(Texture* texture, const FPoint& position, float part, float blurring);
void DrawTextureRestSoftEdge(Texture* texture, const FPoint& position, float part, float blurring);

}  // namespace Render
