// The font instance on a FreeType face (see FreeType/FontInstance.h).
//
// The face is shared with instances of other sizes and scales, so every glyph load
// first sets this instance's character size and transform on it. Advances are
// cached per glyph index. An instance over a reference without a face acts as an
// empty font: zero metrics, glyph index 0 and empty rasters. Depends on FreeType,
// the font reference, the effects, the render device (its pixel scale), the log
// and the UTF-8 walker.
#pragma once

#include <unordered_map>
#include <vector>

#include "FreeType/FontInstance.h"
#include "FreeType/FontReference.h"

namespace freetype {

class CFontInstanceFreeType : public FontInstance {
public:
    // size: the nominal size in logical pixels; scale: the text scale, multiplied by
    // the device's pixel scale into the render scale. The reference is not owned.
    CFontInstanceFreeType(FontReference* face, int size, float scale);

    void SetColor(Color color) override { _color = color; }
    void AddEffect(FontEffect* effect) override;

    float GetBoundingHeight() override;
    float GetBoundingTop() override;
    float GetLineHeight() override;
    float GetAscender() override;
    float GetDescender() override;

    float GetGlyphAdvance(Glyph glyph) override;
    float GetCharAdvance(uint32_t codePoint) override;
    float GetGlyphKerning(Glyph left, Glyph right) override;
    float GetCharKerning(uint32_t left, uint32_t right) override;
    float GetSpaceWidth() override;
    void SetSpaceWidthFactor(float factor) override { _spaceWidthFactor = factor; }
    uint32_t GetSpaceGlyphIndex() override { return _spaceGlyph; }
    uint32_t GetHyphenGlyphIndex() override { return _hyphenGlyph; }

    void SplitIntoRuns(const std::string& text, const TextRunSink& sink) override;
    void ConvertToGlyphs(const uint32_t* codePoints, int count,
                         std::vector<Glyph>& glyphs) override;
    GlyphRaster RenderGlyph(Glyph glyph, uint32_t* bufferA, uint32_t* bufferB,
                            size_t bufferPixels) override;

    float GetRenderScale() const { return _renderScale; }

private:
    // Sets this instance's size and transform on the shared face; false when
    // FreeType refuses the size.
    bool SetupSize();
    FT_Face Face() const { return _face != nullptr ? _face->GetFace() : nullptr; }
    // A face design value (font units) times the size, in logical pixels.
    float DesignToUnits(long value) const;

    FontReference* _face;
    uint32_t _spaceGlyph;
    uint32_t _hyphenGlyph;
    std::unordered_map<uint32_t, float> _advances;
    std::vector<FontEffect*> _effects;
    Color _color;
    float _spaceWidthFactor;
    bool _hasKerning;
    int _size;
    float _renderScale;
};

}  // namespace freetype
