// The width of a run of glyphs, as the text layout measures words. Depends on the
// font instance.
#pragma once

#include "FreeType/FontInstance.h"

namespace freetype {

// The sum over the run of: a space's or a tab's width (plus the letter spacing unless it ends
// the run); nothing for a soft hyphen or a joiner; an ordinary glyph's advance
// (plus, unless it ends the run, its kerning with the next glyph and the letter
// spacing). Any other user glyph cannot be measured: it is reported and adds
// nothing.
float MeasureGlyphs(FontInstance* font, const Glyph* glyphs, int count, float letterSpacing);

}  // namespace freetype
