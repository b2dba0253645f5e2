// The drop shadow of glyphs: a blurred, tinted copy of the glyph's coverage moved by
// an offset, drawn under the glyph; or, as an inner shadow, the blurred inverse
// coverage shading the glyph inside its own shape. Depends on the raster filters.
#pragma once

#include "FreeType/FontEffect.h"

namespace freetype {

class EffectDropShadow : public FontEffect {
public:
    explicit EffectDropShadow(const DropShadowDescription& description);

    void GetExtent(int& left, int& top, int& right, int& bottom, float scale) const override;
    void Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight, const int box[4],
               float scale) const override;

private:
    float angle_;
    float distance_;
    int blurX_;
    int blurY_;
    float strength_;
    Color color_;
    bool inner_;
};

}  // namespace freetype
