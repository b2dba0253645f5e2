// The one FreeType library handle of the program, made at start-up by the text
// render cache before any font is opened. Depends on FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace freetype {

// Null until InitFreeTypeLibrary succeeds.
extern FT_Library _library;

// Initialises FreeType with its default modules into _library; a second call keeps
// the library it has. A failure is reported and leaves _library null, so that
// every font then fails to open.
void InitFreeTypeLibrary();

}  // namespace freetype
