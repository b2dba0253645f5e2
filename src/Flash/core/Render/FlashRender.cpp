#include "Flash/core/Render/FlashRender.h"

void FlashRender::multiplyMatrix(const FlashMatrix& m) {
    _matrix = FlashMatrix::multiply(_matrix, m);
}

void FlashRender::pushMatrix(const FlashMatrix& m, FlashMatrix& saved) {
    saved = _matrix;
    multiplyMatrix(m);
}

Color FlashRender::setColor(const Color& color) {
    const Color previous = _color;
    _color = color;
    return previous;
}
