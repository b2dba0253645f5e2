// The glyph atlas (see FreeType/FontGlyphAtlasTexture.h).
#include "FreeType/FontGlyphAtlasTexture.h"

#include <string>

#include "Core/Log.h"
#include "FreeType/Filter.h"
#include "Render/RenderDeviceInterface.h"

namespace {

// Every glyph gets a transparent border of this many pixels on each side; the
// border also keeps glyphs apart, so the packer needs no spacing.
constexpr int kBorder = 2;

}  // namespace

// Both scratch buffers get the same size. RenderGlyph uses them alternately, and Upload checks the
// padded glyph against _bufferA's size. The texture is bound with BeginUse(0) here and released
// with EndUse(0) in the destructor.
FontGlyphAtlasTexture::FontGlyphAtlasTexture(int width, int height)
    : _packer(new CAtlasPacker(width, height, 0)),
      _width(width),
      _height(height),
      _texture(new Render::Texture(width, height, 0)),
      _bufferA(freetype::GLYPH_BUFFER_PIXELS),
      _bufferB(freetype::GLYPH_BUFFER_PIXELS) {
    _texture->BeginUse(0);
}

FontGlyphAtlasTexture::~FontGlyphAtlasTexture() {
    if (_texture) {
        _texture->EndUse(0);
    }
}

// Entries are keyed by instance pointer and glyph index and kept until Reset. Advances are divided
// by the render scale to give unscaled units; a scale of 0 or less counts as 1, so nothing is
// divided by zero. An empty raster, such as a space, is stored with only its advances.
const AtlasGlyph* FontGlyphAtlasTexture::GetGlyph(freetype::FontInstance* font,
                                                  freetype::Glyph glyph) {
    if (font == nullptr) {
        return nullptr;
    }
    const auto key = std::make_pair(font, glyph.index);
    auto found = _glyphs.find(key);
    if (found != _glyphs.end()) {
        return &found->second;
    }
    const freetype::GlyphRaster raster =
        font->RenderGlyph(glyph, _bufferA.data(), _bufferB.data(), _bufferA.size());
    AtlasGlyph entry{};
    const float s = raster.scale > 0.0f ? raster.scale : 1.0f;
    entry.advanceX = raster.advanceX / s;
    entry.advanceY = raster.advanceY / s;
    // A full atlas returns nullptr and stores nothing, so the glyph is rendered again on the next
    // call.
    if (raster.width > 0 && raster.height > 0 && !Upload(raster, entry)) {
        return nullptr;
    }
    return &_glyphs.emplace(key, entry).first->second;
}

bool FontGlyphAtlasTexture::Upload(const freetype::GlyphRaster& raster, AtlasGlyph& glyph) {
    const int w = raster.width;
    const int h = raster.height;
    const int paddedWidth = w + 2 * kBorder;
    const int paddedHeight = h + 2 * kBorder;
    if (static_cast<size_t>(paddedWidth) * paddedHeight > _bufferA.size()) {
        // Stored with an empty quad: it would never fit the buffers, however empty
        // the atlas.
        WriteWarning("Glyph of " + std::to_string(w) + "x" + std::to_string(h) +
                     " pixels is too large for the glyph atlas");
        return true;
    }
    // After the two passes the padded glyph is in raster.image, which is the buffer that gets
    // uploaded.
    filter::CopyShifted(raster.image, w, h, raster.spare, paddedWidth, paddedHeight, -kBorder,
                        -kBorder);
    filter::Bleed(raster.spare, raster.image, paddedWidth, paddedHeight);

    const IRect place = _packer->Insert(paddedWidth, paddedHeight);
    // A zero-size rectangle means the packer has no room left.
    if (place.width == 0 || place.height == 0) {
        return false;
    }
    Render::device->UpdateTextureRegion(_texture.get(), place.x, place.y, paddedWidth, paddedHeight,
                                        raster.image);

    // The quad covers the glyph and one pixel of its border on each side.
    const float W = static_cast<float>(_width);
    const float H = static_cast<float>(_height);
    const float s = raster.scale > 0.0f ? raster.scale : 1.0f;
    // Example: place.x 10 and w 8 put the padded glyph at texels 10..21 and the glyph itself at
    // 12..19. The quad runs from 11 up to 21 exclusive, ten texels, matching width (8 + 2) / s.
    glyph.uStart = (place.x + 1) / W;
    glyph.vStart = (place.y + 1) / H;
    glyph.uEnd = (place.x + w + 3) / W;
    glyph.vEnd = (place.y + h + 3) / H;
    glyph.width = (w + 2) / s;
    glyph.height = (h + 2) / s;
    // The quad starts one pixel left of and one pixel above the glyph, so both bearings shift by
    // one (top grows upward).
    glyph.bearingX = (raster.left - 1) / s;
    glyph.bearingY = (raster.top + 1) / s;
    return true;
}

// Only the bookkeeping is reset. Old pixels stay in the texture, but no entry refers to them, and
// later uploads overwrite them.
void FontGlyphAtlasTexture::Reset() {
    _packer = new CAtlasPacker(_width, _height, 0);
    _glyphs.clear();
}

namespace freetype {

boost::intrusive_ptr<FontGlyphAtlasTexture> CreateGlyphAtlas(int width, int height) {
    return boost::intrusive_ptr<FontGlyphAtlasTexture>(new FontGlyphAtlasTexture(width, height));
}

}  // namespace freetype
