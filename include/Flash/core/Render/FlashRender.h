// FlashRender: the display list's renderer. Display objects never talk to the
// render device; they draw through the renderer, which carries the current
// transform from the drawn object's space to the drawing space and the product of
// the colours along the walk. Containers multiply their children's matrices and
// colours in for each child's draw and put the old ones back afterwards.
// Main thread only. Depends on FlashMatrix and Color.
#pragma once

#include "Flash/core/FlashMatrix.h"
#include "Utils/Color.h"

class FlashRender {
public:
    // The identity and opaque white.
    FlashRender() = default;
    FlashRender(const FlashRender&) = delete;
    FlashRender& operator=(const FlashRender&) = delete;

    void setMatrix(const FlashMatrix& matrix) { _matrix = matrix; }
    FlashMatrix getMatrix() const { return _matrix; }
    // matrix := matrix · m.
    void multiplyMatrix(const FlashMatrix& m);
    // Copies the matrix to saved, then multiplies it by m.
    void pushMatrix(const FlashMatrix& m, FlashMatrix& saved);

    // Stores the colour; answers the previous one.
    Color setColor(const Color& color);
    const Color& getColor() const { return _color; }

private:
    FlashMatrix _matrix;
    Color _color;
};
