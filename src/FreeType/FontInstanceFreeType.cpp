// The font instance on a FreeType face (see FreeType/FontInstanceFreeType.h).
#include "FreeType/FontInstanceFreeType.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "Core/Log.h"
#include "FreeType/GlyphCoverage.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/Utf8.h"

namespace freetype {

namespace {

// Punctuation that stays with the text before it: a line never breaks before it.
bool KeepsWithPrevious(uint32_t c) {
    // For ordinary characters, its result becomes the second Glyph field in ConvertToGlyphs.
    switch (c) {
        case 0x002E:
        case 0x002C:
        case 0x0021:
        case 0x003F:
        case 0x003A:
        case 0x003B:
        case 0x0025:
        case 0x3001:
        case 0x3002:
        case 0x3005:
        case 0x300D:
        case 0x301C:
        case 0xFF01:
        case 0xFF1F:
        case 0x201D:
        case 0xFF0C:
            return true;
        default:
            return false;
    }
}

// Takes long long so that a negative extent from an effect prints as it is.
void WarnTooLarge(uint32_t index, long long width, long long height, size_t capacity) {
    WriteWarning("Glyph " + std::to_string(index) + " not rendered: its raster of " +
                 std::to_string(width) + "x" + std::to_string(height) +
                 " pixels does not fit the glyph buffer of " + std::to_string(capacity) +
                 " pixels");
}

}  // namespace

// The render scale is the device's pixel scale times the style's scale. The space and hyphen
// indices are looked up once; without a face they stay 0, the same value FreeType returns for a
// missing character.
CFontInstanceFreeType::CFontInstanceFreeType(FontReference* face, int size, float scale)
    : _face(face),
      _spaceGlyph(0),
      _hyphenGlyph(0),
      _color(),
      _spaceWidthFactor(1.0f),
      _hasKerning(false),
      _size(size),
      _renderScale(static_cast<float>(Render::device->GetPixelScale()) * scale) {
    if (FT_Face f = Face()) {
        _spaceGlyph = FT_Get_Char_Index(f, 0x20);
        _hyphenGlyph = FT_Get_Char_Index(f, 0x2D);
        _hasKerning = FT_HAS_KERNING(f);
    }
}

// Effects run in the order they were added; the pointers are not owned here.
void CFontInstanceFreeType::AddEffect(FontEffect* effect) {
    if (effect != nullptr) {
        _effects.push_back(effect);
    }
}

// Runs before each size-dependent load, because the face is shared by every instance opened on the
// same reference, and GetGlyphKerning also changes its size. Example: render scale 2 gives xx =
// 1310 (2 * 0.01 * 65536, truncated) and yy = 131072.
bool CFontInstanceFreeType::SetupSize() {
    FT_Face f = Face();
    // Hinting works on a hundredfold horizontal grid (7200 dpi scaled back by 0.01),
    // so that horizontal advances keep sub-pixel precision.
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(_renderScale * 0.01 * 65536.0);
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = static_cast<FT_Fixed>(_renderScale * 65536.0);
    // FreeType refuses sizes beyond 16-bit pixels per em (here 655 units, because
    // of the hundredfold grid); the face would then keep another instance's size.
    if (FT_Set_Char_Size(f, static_cast<FT_F26Dot6>(_size) * 64, 0, 7200, 72) != 0) {
        return false;
    }
    // The transform is set only once the size is accepted.
    FT_Set_Transform(f, &matrix, nullptr);
    return true;
}

// Converts design units to unscaled pixels, multiplying in 64 bits before the division: ascender
// 1854 at 2048 units per em and size 16 gives 14.484375. With no face, or zero units per em, it
// gives 0.
float CFontInstanceFreeType::DesignToUnits(long value) const {
    FT_Face f = Face();
    if (f == nullptr || f->units_per_EM == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<int64_t>(value) * _size) /
           static_cast<float>(f->units_per_EM);
}

float CFontInstanceFreeType::GetBoundingHeight() {
    FT_Face f = Face();
    return f != nullptr ? DesignToUnits(f->bbox.yMax - f->bbox.yMin) : 0.0f;
}

float CFontInstanceFreeType::GetBoundingTop() {
    FT_Face f = Face();
    return f != nullptr ? DesignToUnits(f->bbox.yMax) : 0.0f;
}

float CFontInstanceFreeType::GetLineHeight() {
    FT_Face f = Face();
    return f != nullptr ? DesignToUnits(f->height) : 0.0f;
}

float CFontInstanceFreeType::GetAscender() {
    FT_Face f = Face();
    return f != nullptr ? DesignToUnits(f->ascender) : 0.0f;
}

float CFontInstanceFreeType::GetDescender() {
    FT_Face f = Face();
    // FreeType's descender is negative below the baseline; negating it gives a positive depth.
    return f != nullptr ? DesignToUnits(-static_cast<long>(f->descender)) : 0.0f;
}

float CFontInstanceFreeType::GetGlyphAdvance(Glyph glyph) {
    // Every result is cached by glyph index, including a 0 from a failed load or size, so each
    // glyph's advance is computed once per instance.
    auto found = _advances.find(glyph.index);
    if (found != _advances.end()) {
        return found->second;
    }
    // An index the face cannot load (a user glyph) advances by nothing.
    float advance = 0.0f;
    FT_Face f = Face();
    if (f != nullptr && _renderScale > 0.0f && SetupSize()) {
        if (FT_Load_Glyph(f, glyph.index, FT_LOAD_DEFAULT) == 0) {
            // advance.x is in 26.6 and already includes the render scale, so dividing by scale
            // times 64 gives unscaled pixels: 1920 at scale 2 gives 15.
            advance = static_cast<float>(f->glyph->advance.x) / (_renderScale * 64.0f);
        }
    }
    _advances.emplace(glyph.index, advance);
    return advance;
}

float CFontInstanceFreeType::GetCharAdvance(uint32_t codePoint) {
    FT_Face f = Face();
    const uint32_t index = f != nullptr ? FT_Get_Char_Index(f, codePoint) : 0;
    return GetGlyphAdvance(Glyph(index, false));
}

float CFontInstanceFreeType::GetGlyphKerning(Glyph left, Glyph right) {
    FT_Face f = Face();
    if (!_hasKerning || f == nullptr) {
        return 0.0f;
    }
    // Kerning is scaled by the face's current size, which must be this one.
    if (FT_Set_Char_Size(f, static_cast<FT_F26Dot6>(_size) * 64, 0, 72, 72) != 0) {
        return 0.0f;
    }
    FT_Vector kerning;
    // Unfitted kerning keeps fractional values instead of rounding them to whole pixels.
    if (FT_Get_Kerning(f, left.index, right.index, FT_KERNING_UNFITTED, &kerning) != 0) {
        return 0.0f;
    }
    return static_cast<float>(kerning.x) / 64.0f;
}

float CFontInstanceFreeType::GetCharKerning(uint32_t left, uint32_t right) {
    FT_Face f = Face();
    if (f == nullptr) {
        return 0.0f;
    }
    return GetGlyphKerning(Glyph(FT_Get_Char_Index(f, left), false),
                           Glyph(FT_Get_Char_Index(f, right), false));
}

float CFontInstanceFreeType::GetSpaceWidth() {
    // The factor comes from the style's spaceWidth, which the factory sets after construction.
    return GetGlyphAdvance(Glyph(_spaceGlyph, false)) * _spaceWidthFactor;
}

void CFontInstanceFreeType::SplitIntoRuns(const std::string& text, const TextRunSink& sink) {
    std::vector<uint32_t> codePoints;
    codePoints.reserve(text.size());
    // Utf8::NextChar must advance i, or this loop never ends. The whole text becomes a single run
    // passed with an empty string; empty text passes nullptr and 0.
    for (size_t i = 0; i < text.size();) {
        codePoints.push_back(static_cast<uint32_t>(Utf8::NextChar(text, i)));
    }
    sink(codePoints.empty() ? nullptr : codePoints.data(), static_cast<int>(codePoints.size()),
         std::string());
}

// Appends to glyphs without clearing them. Example: "a", CR, LF, "b" yields three glyphs: a, one
// newline and b.
void CFontInstanceFreeType::ConvertToGlyphs(const uint32_t* codePoints, int count,
                                            std::vector<Glyph>& glyphs) {
    if (codePoints == nullptr) {
        return;
    }
    FT_Face f = Face();
    for (int i = 0; i < count; ++i) {
        const uint32_t c = codePoints[i];
        // The i < count - 1 test keeps the look-ahead inside the array; a CR LF pair becomes one
        // newline, and the LF is skipped.
        if (i < count - 1 && c == 13 && codePoints[i + 1] == 10) {
            glyphs.emplace_back(USERGLYPH_NEWLINE, false);
            ++i;
            continue;
        }
        switch (c) {
            case 13:
            case 10:
                glyphs.emplace_back(USERGLYPH_NEWLINE, false);
                continue;
            case 9:
                glyphs.emplace_back(USERGLYPH_TAB, false);
                continue;
            case 32:
                glyphs.emplace_back(USERGLYPH_SPACE, false);
                continue;
            // A no-break space is a space glyph whose second field is true, unlike a plain space.
            case 160:
                glyphs.emplace_back(USERGLYPH_SPACE, true);
                continue;
            case 173:
                glyphs.emplace_back(USERGLYPH_SHY, false);
                continue;
            case 0x200D:
                glyphs.emplace_back(USERGLYPH_ZWJ, true);
                continue;
            default:
                break;
        }
        const uint32_t l_glyphIndex = f != nullptr ? FT_Get_Char_Index(f, c) : 0;
        // Face indices must stay below USERGLYPHS so that they never collide with the user glyphs.
        Assert(l_glyphIndex < USERGLYPHS);
        glyphs.emplace_back(l_glyphIndex, KeepsWithPrevious(c));
    }
}

GlyphRaster CFontInstanceFreeType::RenderGlyph(Glyph glyph, uint32_t* bufferA, uint32_t* bufferB,
                                               size_t bufferPixels) {
    // Every early return keeps the buffers and the scale set, so the caller always gets its
    // buffers back.
    GlyphRaster raster;
    raster.image = bufferA;
    raster.spare = bufferB;
    raster.scale = _renderScale;
    FT_Face f = Face();
    if (f == nullptr) {
        return raster;
    }

    if (!SetupSize()) {
        WriteWarning("Glyph " + std::to_string(glyph.index) +
                     " not rendered: FreeType cannot set size " + std::to_string(_size) +
                     " at scale " + std::to_string(_renderScale));
        return raster;
    }
    FT_Error error = FT_Load_Glyph(f, glyph.index, FT_LOAD_RENDER);
    Assert(error == 0);
    const FT_GlyphSlot slot = f->glyph;
    raster.left = slot->bitmap_left;
    raster.top = slot->bitmap_top;
    raster.advanceX = static_cast<float>(slot->advance.x) / 64.0f;
    raster.advanceY = static_cast<float>(slot->advance.y) / 64.0f;

    // The font's box in raster pixels: left and right columns, and the heights of
    // the font's top and bottom above the raster's top row.
    const double toPixels =
        (f->size != nullptr ? f->size->metrics.y_scale : 0) / 65536.0 / 64.0 * _renderScale;
    // y_scale is a 16.16 factor from font units to 26.6 pixels. Dividing by 65536 and by 64 gives
    // pixels per unit at the unscaled size, which is then multiplied by the render scale. box is
    // ordered left, top, right, bottom.
    int box[4] = {
        static_cast<int>(f->bbox.xMin * toPixels), static_cast<int>(f->bbox.yMax * toPixels),
        static_cast<int>(f->bbox.xMax * toPixels), static_cast<int>(f->bbox.yMin * toPixels)};
    box[0] += slot->bitmap_left;
    box[2] += slot->bitmap_left;
    box[1] -= slot->bitmap_top;
    box[3] -= slot->bitmap_top;

    const int width0 = static_cast<int>(slot->bitmap.width);
    const int height0 = static_cast<int>(slot->bitmap.rows);
    // Multiplied in 64 bits, so a huge bitmap cannot overflow past the check.
    if (static_cast<unsigned long long>(width0) * static_cast<unsigned long long>(height0) >
        bufferPixels) {
        WarnTooLarge(glyph.index, width0, height0, bufferPixels);
        return raster;
    }
    if (bufferA == nullptr || bufferB == nullptr) {
        return raster;
    }
    if (!CopyCoverage(slot->bitmap, _color, bufferA)) {
        WriteWarning("Glyph " + std::to_string(glyph.index) +
                     " not rendered: FreeType gave a bitmap format that cannot be read");
        return raster;
    }

    // l, t, r and b start as the bitmap's own extent, and each effect may widen them, for instance
    // to l = -3 for a three-pixel margin.
    int l = 0, t = 0, r = width0, b = height0;
    int width = width0, height = height0;
    uint32_t* source = bufferA;
    uint32_t* destination = bufferB;
    for (FontEffect* effect : _effects) {
        const int previousL = l;
        const int previousT = t;
        effect->GetExtent(l, t, r, b, _renderScale);
        const long long newWidth = static_cast<long long>(r) - l;
        const long long newHeight = static_cast<long long>(b) - t;
        if (newWidth < 0 || newHeight < 0 ||
            static_cast<unsigned long long>(newWidth * newHeight) > bufferPixels) {
            WarnTooLarge(glyph.index, newWidth, newHeight, bufferPixels);
            return raster;
        }
        // The box follows the growth: l going from 0 to -3 moves it 3 pixels right in the new
        // raster.
        box[0] += previousL - l;
        box[2] += previousL - l;
        box[1] += t - previousT;
        box[3] += t - previousT;
        effect->Apply(source, destination, width, height, box, _renderScale);
        width = static_cast<int>(newWidth);
        height = static_cast<int>(newHeight);
        // Each effect reads source and writes destination, and the swap makes its output the next
        // source. After the loop, source holds the final image, which is bufferA when there are no
        // effects.
        std::swap(source, destination);
    }

    raster.width = width;
    raster.height = height;
    // With l = -3 and t = -3, the raster starts 3 pixels left of and 3 pixels above the bitmap.
    raster.left = slot->bitmap_left + l;
    raster.top = slot->bitmap_top - t;
    raster.image = source;
    // The other buffer comes back as spare, free for the caller's own passes.
    raster.spare = destination;
    return raster;
}

}  // namespace freetype
