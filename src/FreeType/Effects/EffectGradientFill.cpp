// The gradient fill of glyphs (see FreeType/Effects/EffectGradientFill.h).
#include "FreeType/Effects/EffectGradientFill.h"

#include <algorithm>
#include <cstring>

#include "FreeType/Filter.h"
#include "Utils/Checks.h"

namespace freetype {

// anchors_ stays 0 until SetAnchors runs, and ratios_ starts as zeros.
EffectGradientFill::EffectGradientFill() : anchors_(0), ratios_() {}

// Places the given anchors between a ratio-0 anchor with the first colour and a ratio-1 anchor
// with the last colour, so the stored gradient always spans 0 to 1. Example: count 2 with ratios
// 0.3 and 0.7 stores ratios 0, 0.3, 0.7 and 1, with anchors_ set to 4.
void EffectGradientFill::SetAnchors(int count, const float* ratios, const Color* colors) {
    // The framing anchors take two of the slots.
    count = std::min(count, kMaxGradientAnchors - 2);
    // A non-positive count or a null array leaves no given anchors, so only the two framing
    // anchors remain.
    int given = count > 0 && ratios != nullptr && colors != nullptr ? count : 0;
    anchors_ = given;
    Assert(anchors_ > 0);
    // Without anchors the frame is opaque white, which leaves the glyph's own colour.
    const Color first = given > 0 ? colors[0] : Color();
    const Color last = given > 0 ? colors[given - 1] : Color();
    ratios_[0] = 0.0f;
    colors_[0] = first;
    for (int i = 0; i < given; ++i) {
        ratios_[i + 1] = ratios[i];
        colors_[i + 1] = colors[i];
    }
    ratios_[given + 1] = 1.0f;
    colors_[given + 1] = last;
    anchors_ = given + 2;
}

// The fill recolours pixels in place and never grows the raster.
void EffectGradientFill::GetExtent(int&, int&, int&, int&, float) const {}

void EffectGradientFill::Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight,
                               const int box[4], float /*scale*/) const {
    if (srcWidth <= 0 || srcHeight <= 0) {
        return;
    }
    // Starts from a copy of the glyph, which Gradient then tints row by row using box.
    std::memcpy(dst, src, static_cast<size_t>(srcWidth) * srcHeight * sizeof(uint32_t));
    filter::Gradient(dst, srcWidth, srcHeight, anchors_, ratios_, colors_, box);
}

FontEffect* CreateGradientFill(const GradientDescription& description) {
    EffectGradientFill* effect = new EffectGradientFill();
    effect->SetAnchors(description.count, description.ratios, description.colors);
    return effect;
}

}  // namespace freetype
