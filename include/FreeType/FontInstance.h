// A sized font: one face at one size, render scale and colour with its list of
// glyph effects. It turns code points into glyphs, answers metric queries in logical
// units (one unit is one pixel at scale 1) and renders single glyphs into coloured
// rasters with the effects applied. Depends on the glyph types and the effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FreeType/FontEffect.h"
#include "FreeType/Glyph.h"
#include "Utils/Color.h"

namespace freetype {

// Receives a text as runs of code points: (the first code point, or null for an
// empty run; the number of code points; a face name that overrides the style's own,
// empty when the style's face applies).
using TextRunSink = std::function<void(const uint32_t*, int, const std::string&)>;

class FontInstance {
public:
    // The colour of rendered glyph pixels.
    virtual void SetColor(Color color) = 0;
    // Appends an effect, not owned; effects run in the order added.
    virtual void AddEffect(FontEffect* effect) = 0;

    virtual float GetBoundingHeight() = 0;
    // The height of the font's bounding box above the baseline (a line's ascent).
    virtual float GetBoundingTop() = 0;
    virtual float GetLineHeight() = 0;
    virtual float GetAscender() = 0;
    // A positive depth below the baseline.
    virtual float GetDescender() = 0;

    virtual float GetGlyphAdvance(Glyph glyph) = 0;
    virtual float GetCharAdvance(uint32_t codePoint) = 0;
    virtual float GetGlyphKerning(Glyph left, Glyph right) = 0;
    virtual float GetCharKerning(uint32_t left, uint32_t right) = 0;
    // The advance of the face's space, times the space-width factor.
    virtual float GetSpaceWidth() = 0;
    virtual void SetSpaceWidthFactor(float factor) = 0;
    virtual uint32_t GetSpaceGlyphIndex() = 0;
    // The glyph drawn for a soft hyphen that ends a line.
    virtual uint32_t GetHyphenGlyphIndex() = 0;

    virtual void SplitIntoRuns(const std::string& text, const TextRunSink& sink) = 0;
    // Appends one glyph per code point; a CR LF pair gives one line break.
    virtual void ConvertToGlyphs(const uint32_t* codePoints, int count,
                                 std::vector<Glyph>& glyphs) = 0;
    // Renders a glyph with the effects into the two caller buffers, each of
    // bufferPixels pixels. A glyph whose raster (or any stage of its effects) would
    // not fit is refused with a warning and gives an empty raster.
    virtual GlyphRaster RenderGlyph(Glyph glyph, uint32_t* bufferA, uint32_t* bufferB,
                                    size_t bufferPixels) = 0;

    virtual ~FontInstance() = default;
};

// Free forms of font operations that the text layer calls; each only forwards.
inline void AddEffect(FontInstance* font, FontEffect* effect) {
    font->AddEffect(effect);
}
inline float GetCharAdvance(FontInstance* font, uint32_t codePoint) {
    return font->GetCharAdvance(codePoint);
}
inline float GetCharKerning(FontInstance* font, uint32_t left, uint32_t right) {
    return font->GetCharKerning(left, right);
}
inline float GetGlyphKerning(FontInstance* font, Glyph left, Glyph right) {
    return font->GetGlyphKerning(left, right);
}
inline float GetSpaceWidth(FontInstance* font) {
    return font->GetSpaceWidth();
}
inline float GetDescender(FontInstance* font) {
    return font->GetDescender();
}
inline float GetBoundingHeight(FontInstance* font) {
    return font->GetBoundingHeight();
}
inline void ConvertToGlyphs(FontInstance* font, const uint32_t* codePoints, int count,
                            std::vector<Glyph>& glyphs) {
    font->ConvertToGlyphs(codePoints, count, glyphs);
}

}  // namespace freetype
