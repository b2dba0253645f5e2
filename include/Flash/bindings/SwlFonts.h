// The text styles of SWL movie clips: the reader that ResourceFactory::LoadFontsSwl
// runs (installed with SetSwlFontsReader during static set-up).
//
// For each child of the clip that is a text field it registers a font under the
// child's name (the field's face, effect list and style; a registered name stays as
// it was) and a text resource of that name whose markup sets the style's face,
// colour (the colour text form "#RRGGBBAA"), size, space width, letter spacing and
// effects around the placeholder "P"; other children are skipped with a warning.
// Main thread only. Depends on the library registry, the text fields, the font
// registry and the text resources.
#pragma once

#include <string>

struct TextStyle;

// Reads the clip at path ("library.symbol"); a path that names no clip is a
// warning.
void LoadFontsFromSwlClip(const std::string& path);

// The markup of a text resource in the style ("{font name=... }P{}").
std::string SwlFontMarkup(const TextStyle& style);
