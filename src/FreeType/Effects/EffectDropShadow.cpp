// The drop shadow and inner shadow of glyphs (see FreeType/Effects/EffectDropShadow.h).
#include "FreeType/Effects/EffectDropShadow.h"

#include <algorithm>
#include <cmath>

#include "FreeType/Filter.h"

namespace freetype {

namespace {

// Float box edges as ints. Out-of-range values (absurd blurs or distances) stay
// representable; the font instance then refuses the grown raster as too large.
int ToEdge(float v) {
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int>(std::max(-16777216.0f, std::min(v, 16777216.0f)));
}

}  // namespace

EffectDropShadow::EffectDropShadow(const DropShadowDescription& d)
    : angle_(d.angle),
      distance_(static_cast<float>(d.distance)),
      blurX_(d.blurX),
      blurY_(d.blurY),
      strength_(d.strength),
      color_(d.color),
      inner_(d.inner) {}

void EffectDropShadow::GetExtent(int& left, int& top, int& right, int& bottom, float scale) const {
    const float dx = std::cos(angle_) * distance_ * scale;
    const float dy = std::sin(angle_) * distance_ * scale;
    const float bx = blurX_ * scale;
    const float by = blurY_ * scale;
    const int l = ToEdge(std::floor(dx - bx));
    const int t = ToEdge(std::floor(dy - by));
    const int r = ToEdge(std::ceil(dx + bx));
    const int b = ToEdge(std::ceil(dy + by));
    if (l < 0) {
        left += l;
    }
    if (t < 0) {
        top += t;
    }
    if (r > 0) {
        right += r;
    }
    if (b > 0) {
        bottom += b;
    }
}

void EffectDropShadow::Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight,
                             const int* /*box*/, float scale) const {
    const float dx = std::cos(angle_) * distance_ * scale;
    const float dy = std::sin(angle_) * distance_ * scale;
    const float bx = blurX_ * scale;
    const float by = blurY_ * scale;
    int left = 0, top = 0, right = srcWidth, bottom = srcHeight;
    GetExtent(left, top, right, bottom, scale);
    const int width = right - left;
    const int height = bottom - top;

    // The shadow: the glyph moved by the offset inside the grown box, its coverage
    // (or, inside, the coverage's inverse) blurred and tinted.
    filter::CopyShifted(src, srcWidth, srcHeight, dst, width, height,
                        ToEdge(static_cast<float>(left) - dx),
                        ToEdge(static_cast<float>(top) - dy));
    filter::AlphaToFloat(dst, width, height, inner_);
    filter::BlurRows(dst, width, height, bx);
    filter::BlurColumns(dst, width, height, by);
    filter::Colorize(dst, width, height, strength_, color_);

    // The glyph itself sits at (-left, -top) inside the grown box.
    if (inner_) {
        filter::CompositeInner(src, srcWidth, srcHeight, dst, width, height, left, top);
    } else {
        filter::CompositeOver(src, srcWidth, srcHeight, dst, width, height, left, top);
    }
}

FontEffect* CreateDropShadow(const DropShadowDescription& description) {
    return new EffectDropShadow(description);
}

}  // namespace freetype
