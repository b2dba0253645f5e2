// Glyphs of laid-out text, the user glyph ids and rendered glyph rasters.
//
// A glyph is a glyph index of a font face or one of the user glyph ids, which stand
// for characters that the layout handles itself (spaces, tabs, line breaks, soft
// hyphens, joiners). Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace freetype {

// Every glyph index of a face lies below this bound.
constexpr uint32_t USERGLYPHS = 0xFFFFFF00u;
constexpr uint32_t USERGLYPH_SPACE = 0xFFFFFF10u;    // space and no-break space
constexpr uint32_t USERGLYPH_TAB = 0xFFFFFF20u;      // tab
constexpr uint32_t USERGLYPH_NEWLINE = 0xFFFFFF30u;  // LF, CR, and CR LF as one
constexpr uint32_t USERGLYPH_SHY = 0xFFFFFF40u;      // soft hyphen
// The zero-width joiner. Unlike the others this id lies below USERGLYPHS.
constexpr uint32_t USERGLYPH_ZWJ = 0xFFFF200Du;

struct Glyph {
    uint32_t index = 0;
    // The layout must not break a line at this glyph: it stays with the text
    // before it.
    bool noBreak = false;

    Glyph() = default;
    Glyph(uint32_t index, bool noBreak) : index(index), noBreak(noBreak) {}
    bool operator==(const Glyph& o) const { return index == o.index && noBreak == o.noBreak; }
};

// The size, in pixels, of each of the two working buffers that glyph rendering is
// given by the glyph atlas. Rasters that would not fit are refused.
constexpr size_t GLYPH_BUFFER_PIXELS = 65536;

// One rendered glyph: `width` x `height` pixels in `image` (Color byte order, straight
// alpha, rows top to bottom, contiguous), placed `left` pixels right of the pen and
// with its top row `top` pixels above the baseline; all at the render scale `scale`.
struct GlyphRaster {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advanceX = 0.0f;
    float advanceY = 0.0f;
    uint32_t* image = nullptr;
    uint32_t* spare = nullptr;  // the other working buffer
    float scale = 1.0f;
};

}  // namespace freetype
