// The gradient fill of glyphs: every row is tinted with a vertical colour gradient
// that runs from the font's top to its bottom, so all glyphs of a font show the same
// band at the same height. The glyph's coverage is kept. Depends on the raster
// filters.
#pragma once

#include "FreeType/FontEffect.h"

namespace freetype {

class EffectGradientFill : public FontEffect {
public:
    EffectGradientFill();

    // Takes count anchors (at most kMaxGradientAnchors - 2) and frames them with
    // ratio 0 in the first colour and ratio 1 in the last.
    void SetAnchors(int count, const float* ratios, const Color* colors);

    void GetExtent(int& left, int& top, int& right, int& bottom, float scale) const override;
    void Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight, const int box[4],
               float scale) const override;

    int GetAnchorCount() const { return anchors_; }
    const float* GetRatios() const { return ratios_; }
    const Color* GetColors() const { return colors_; }

private:
    int anchors_;
    float ratios_[kMaxGradientAnchors];
    Color colors_[kMaxGradientAnchors];
};

}  // namespace freetype
