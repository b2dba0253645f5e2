// The width of a run of glyphs (see FreeType/MeasureGlyphs.h).
#include "FreeType/MeasureGlyphs.h"

#include "Utils/Checks.h"
#include "Utils/Int.h"

namespace freetype {

float MeasureGlyphs(FontInstance* font, const Glyph* glyphs, int count, float letterSpacing) {
    if (font == nullptr || glyphs == nullptr) {
        return 0.0f;
    }
    float width = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Glyph& glyph = glyphs[i];
        const bool last = i == count - 1;
        if (glyph.index == USERGLYPH_SPACE || glyph.index == USERGLYPH_TAB) {
            // A tab is as wide as a space, as the font registry measures strings.
            width += font->GetSpaceWidth();
            if (!last) {
                width += letterSpacing;
            }
        } else if (glyph.index == USERGLYPH_SHY || glyph.index == USERGLYPH_ZWJ) {
            // Invisible unless the layout breaks the line there.
        } else if (glyph.index < USERGLYPHS) {
            width += font->GetGlyphAdvance(glyph);
            if (!last) {
                width += font->GetGlyphKerning(glyph, glyphs[i + 1]) + letterSpacing;
            }
        } else {
            Halt("Cannot use glyph: " + Int::ToHexString(static_cast<int>(glyph.index)));
        }
    }
    return width;
}

}  // namespace freetype
