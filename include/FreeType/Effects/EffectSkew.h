// The skew (slant) of glyphs: each row above the bottom one is moved sideways by
// sin(angle) pixels more than the row below it, with bilinear filtering. Depends on
// the raster filters.
#pragma once

#include "FreeType/FontEffect.h"

namespace freetype {

class EffectSkew : public FontEffect {
public:
    explicit EffectSkew(float angle);

    void GetExtent(int& left, int& top, int& right, int& bottom, float scale) const override;
    void Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight, const int box[4],
               float scale) const override;

private:
    float angle_;
};

}  // namespace freetype
