#include "Flash/core/FlashMatrix.h"

#include <cmath>

#include "Utils/Math.h"

void FlashMatrix::decompose(float& shear, float& scaleX, float& scaleY, float& rotation) const {
    scaleX = math::Sqrt(m[0] * m[0] + m[3] * m[3]);
    // u: the direction of the x axis; a collapsed x axis points along x.
    float ux = 1.0f;
    float uy = 0.0f;
    if (scaleX != 0.0f) {
        ux = m[0] / scaleX;
        uy = m[3] / scaleX;
    }
    // Split the y axis into its part along u (k) and the rest (v).
    const float k = m[1] * ux + m[4] * uy;
    const float vx = m[1] - k * ux;
    const float vy = m[4] - k * uy;
    scaleY = math::Sqrt(vx * vx + vy * vy);
    shear = scaleY != 0.0f ? k / scaleY : 0.0f;
    if (ux * vy - uy * vx < 0.0f) {
        shear = -shear;
        scaleY = -scaleY;
    }
    rotation = static_cast<float>(std::atan2(static_cast<double>(uy), static_cast<double>(ux)));
}

void FlashMatrix::compose(float shear, float scaleX, float scaleY, float rotation) {
    const float c = math::Cos(rotation);
    const float s = math::Sin(rotation);
    m[0] = scaleX * c;
    m[1] = scaleY * shear * c - scaleY * s;
    m[3] = scaleX * s;
    m[4] = scaleY * shear * s + scaleY * c;
}

bool FlashMatrix::operator==(const FlashMatrix& o) const {
    for (int i = 0; i < 6; ++i) {
        if (m[i] != o.m[i]) {
            return false;
        }
    }
    return true;
}
