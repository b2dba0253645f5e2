// Glyph bitmaps of FreeType turned into coloured raster pixels. Depends on FreeType.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Utils/Color.h"

namespace freetype {

// Writes the bitmap (bitmap.width x bitmap.rows) to dst, rows top to bottom, each
// pixel the colour with alpha = coverage x colour alpha / 255. Rows are read with
// the bitmap's own pitch, a negative pitch (bottom row first in memory) included.
// 8-bit grey, 1-bit mono and colour (BGRA: its alpha is the coverage) bitmaps are
// read directly, 2- and 4-bit grey and LCD bitmaps through FreeType's converter.
// Returns false, writing nothing, for a bitmap it cannot read.
bool CopyCoverage(const FT_Bitmap& bitmap, Color color, uint32_t* dst);

}  // namespace freetype
