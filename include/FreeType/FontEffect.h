// The interface of glyph effects and the descriptions they are built from.
//
// A font instance runs its effects in order on every glyph raster it renders: for
// each effect it grows the glyph box with GetExtent, then Apply writes the effect's
// result, (right - left) x (bottom - top) pixels, from the current raster into the
// other buffer. Rasters are those of FreeType/Filter.h. The scale is the raster's
// pixel scale; distances and radii are given unscaled and multiplied by it.
// Depends on Color.
#pragma once

#include <cstdint>

#include "Utils/Color.h"

namespace freetype {

class FontEffect {
public:
    virtual ~FontEffect() = default;

    // Grows the box (left, top, right, bottom; top above bottom in rows, so top is
    // the smaller) so that it holds this effect's result. A box never shrinks.
    virtual void GetExtent(int& left, int& top, int& right, int& bottom, float scale) const = 0;

    // Writes the effect's result for the source raster into the destination. box
    // holds the font's bounding box relative to the source raster: left and right
    // columns, and the heights of the font's top and bottom above the top row.
    virtual void Apply(const uint32_t* src, uint32_t* dst, int srcWidth, int srcHeight,
                       const int box[4], float scale) const = 0;
};

// A drop shadow (or an inner shadow) as the font descriptions give it.
struct DropShadowDescription {
    int blurX = 0;
    int blurY = 0;
    int distance = 0;
    float angle = 0.0f;  // radians; 0 points right, positive angles turn downwards
    float strength = 1.0f;
    Color color;
    bool inner = false;
};

// The largest number of anchors a gradient description holds.
constexpr int kMaxGradientAnchors = 256;

// A vertical gradient fill: anchor colours at ratios from the font's top (0) to its
// bottom (1).
struct GradientDescription {
    Color colors[kMaxGradientAnchors];
    float ratios[kMaxGradientAnchors] = {};
    int count = 0;
};

// New effects, owned by the caller (the font instance that gets them).
FontEffect* CreateDropShadow(const DropShadowDescription& description);
FontEffect* CreateGradientFill(const GradientDescription& description);
FontEffect* CreateSkew(float angle);

}  // namespace freetype
