// The skew of glyphs (see FreeType/Effects/EffectSkew.h).
#include "FreeType/Effects/EffectSkew.h"

#include <cmath>
#include <cstring>

#include "FreeType/Filter.h"

namespace freetype {

EffectSkew::EffectSkew(float angle) : angle_(angle) {}

// Widens the box by the shift of the top row, which is sin(angle) times the height rounded up. A
// negative shift moves the left edge and a positive one the right edge. Example: sin 0.25 and
// height 10 give ceil(2.5) = 3, so right grows by 3.
void EffectSkew::GetExtent(int& left, int& top, int& right, int& bottom, float) const {
    const float k = std::sin(angle_);
    const float growth = std::ceil(k * static_cast<float>(bottom - top));
    const int e = growth == growth ? static_cast<int>(growth) : 0;  // a NaN angle adds nothing
    if (e < 0) {
        left += e;
    } else {
        right += e;
    }
}

void EffectSkew::Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight,
                       const int* /*box*/, float scale) const {
    int left = 0, top = 0, right = srcWidth, bottom = srcHeight;
    GetExtent(left, top, right, bottom, scale);
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // Pixels that no shifted row reaches stay transparent.
    std::memset(dst, 0, static_cast<size_t>(width) * height * sizeof(uint32_t));
    const float k = std::sin(angle_);
    // The bottom row keeps its place; each row above moves k further.
    for (int y = height - 1; y >= 0; --y) {
        // Example: with k 0.25, height 10 and left 0, the top row gets ox -2.25, so destination x
        // samples source x - 2.25 and the row moves 2.25 to the right.
        const float ox = static_cast<float>(left) - static_cast<float>(height - 1 - y) * k;
        // Each row is translated as its own one-pixel-high raster, so rows never blend vertically.
        filter::Translate(src + static_cast<size_t>(y) * srcWidth, srcWidth, 1,
                          dst + static_cast<size_t>(y) * width, width, 1, ox, 0.0f);
    }
}

FontEffect* CreateSkew(float angle) {
    return new EffectSkew(angle);
}

}  // namespace freetype
