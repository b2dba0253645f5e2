// The glyph atlas: one texture into which every glyph of every sized font is
// rendered once (with its effects), padded and packed, with the table that tells
// the text renderer where each glyph lies and how to place it.
//
// Glyphs accumulate until the packer is full; GetGlyph then answers null and the
// renderer resets the atlas and asks again. Main thread only (uploads use the render
// device). Held through counted references. Depends on the font instance, the
// raster filters, the atlas packer, textures and the render device.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/FontInstance.h"
#include "RefCounter.h"
#include "Render/AtlasPacker.h"
#include "Render/Texture.h"

// Where a glyph lies in the atlas and how to draw it. Sizes, bearings and advances
// are in text units (raster pixels divided by the raster's scale).
struct AtlasGlyph {
    float uStart, vStart, uEnd, vEnd;
    float width, height;
    float bearingX, bearingY;
    float advanceX, advanceY;
};

class FontGlyphAtlasTexture : public RefCounter {
public:
    // A packer over the whole area and a transparent texture of that size, put into
    // use at once.
    FontGlyphAtlasTexture(int width, int height);
    ~FontGlyphAtlasTexture();
    FontGlyphAtlasTexture(const FontGlyphAtlasTexture&) = delete;
    FontGlyphAtlasTexture& operator=(const FontGlyphAtlasTexture&) = delete;

    // The glyph's entry, rendered and uploaded on first use; null when the atlas is
    // full. Only the glyph's index is part of the key. A glyph with nothing to show
    // (an empty raster, or one refused as too large) gets an entry with an empty
    // quad and its advance, so that it never fills the atlas.
    const AtlasGlyph* GetGlyph(freetype::FontInstance* font, freetype::Glyph glyph);

    // Forgets every glyph; later glyphs overwrite the texture's old pixels.
    void Reset();

    Render::Texture* GetTexture() const { return _texture.get(); }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }

private:
    // Pads, bleeds and uploads a raster; false when the atlas has no room.
    bool Upload(const freetype::GlyphRaster& raster, AtlasGlyph& glyph);

    boost::intrusive_ptr<CAtlasPacker> _packer;
    int _width;
    int _height;
    boost::intrusive_ptr<Render::Texture> _texture;
    std::map<std::pair<freetype::FontInstance*, uint32_t>, AtlasGlyph> _glyphs;
    // The two working buffers of glyph rendering, made once.
    std::vector<uint32_t> _bufferA;
    std::vector<uint32_t> _bufferB;
};

namespace freetype {

// The global atlas is made by the text render cache: 512 x 512 times the device's
// pixel scale.
boost::intrusive_ptr<FontGlyphAtlasTexture> CreateGlyphAtlas(int width, int height);

// Free forms of the atlas operations; each only forwards.
inline const AtlasGlyph* GetGlyph(FontGlyphAtlasTexture* atlas, FontInstance* font, Glyph glyph) {
    return atlas->GetGlyph(font, glyph);
}
inline void Reset(FontGlyphAtlasTexture* atlas) {
    atlas->Reset();
}

}  // namespace freetype
