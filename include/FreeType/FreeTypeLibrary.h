// The one FreeType library handle of the program, made at start-up by the text
// render cache before any font is opened. Depends on FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace freetype {

// Initialises FreeType with its default modules; a second call keeps the library it
// has. A failure is reported and leaves the library null, so that every font then
// fails to open.
void InitFreeTypeLibrary();

// The library handle; null until InitFreeTypeLibrary succeeds.
FT_Library GetFreeTypeLibrary();

}  // namespace freetype
