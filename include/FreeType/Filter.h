// Raster filters for glyph images: shifting, blurring, tinting, compositing,
// resampling, gradient shading and colour bleeding.
//
// A raster is width x height 32-bit pixels, rows top to bottom, each pixel the
// bytes of a Color (red, green, blue, alpha) with straight alpha. A float plane is
// the same buffer read as one float per pixel; it lives between AlphaToFloat and
// Colorize. Two-raster functions place the source so that destination pixel (x, y)
// shows source pixel (x + ox, y + oy); only the overlap follows the per-pixel rule.
// The caller owns every buffer; no filter allocates a raster. Depends on Color and
// the checks.
#pragma once

#include <cstdint>

#include "Utils/Color.h"

namespace filter {

// Clears the destination, then copies the overlap of the shifted source.
void CopyShifted(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                 int dstHeight, int ox, int oy);

// Replaces each pixel in place by its alpha / 255 as a float (1 minus that when
// inverted).
void AlphaToFloat(uint32_t* raster, int width, int height, bool inverted);

// Box blur of a float plane along rows or along columns, in place. The window is
// 2 * radius + 1 wide; a fractional radius weighs the two outermost values by its
// fraction. Values beyond the ends of a line repeat the end value.
void BlurRows(uint32_t* plane, int width, int height, float radius);
void BlurColumns(uint32_t* plane, int width, int height, float radius);

// Turns a float plane back into pixels of one colour: alpha is the value times the
// strength, clamped to 0..1, times the colour's alpha.
void Colorize(uint32_t* plane, int width, int height, float strength, Color color);

// Draws the source over the destination (source-over with straight alpha).
void CompositeOver(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                   int dstHeight, int ox, int oy);

// Shades the source with the destination (an inner shadow) and keeps the source's
// shape: the result has the source's alpha, and destination pixels outside the
// overlap become transparent.
void CompositeInner(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                    int dstHeight, int ox, int oy);

// Bilinear resampling by a fractional offset. Destination pixels whose position
// falls outside the source keep their value.
void Translate(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
               int dstHeight, float ox, float oy);

// Tints each row with a vertical gradient through the anchors (ratios 0 to 1 in
// order, with their colours). box[1] and box[3] are the heights of the font's top
// and bottom above the raster's top row, so that every glyph of one font shows the
// same band of the gradient. Alpha is kept.
void Gradient(uint32_t* raster, int width, int height, int anchors, const float* ratios,
              const Color* colors, const int box[4]);

// Copies the source and gives each transparent pixel the alpha-weighted colour of
// its non-transparent neighbours (alpha stays 0), so that filtered sampling of a
// padded glyph shows no dark fringe.
void Bleed(const uint32_t* src, uint32_t* dst, int width, int height);

}  // namespace filter
