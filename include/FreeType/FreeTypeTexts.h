// The font registry: the named text styles of the program, the current style, and
// the measuring of one-line strings in a style.
//
// Registered styles are never removed, so a pointer to a stored TextStyle stays
// valid until exit. Main thread only. Depends on the text style, the font-instance
// factory and the UTF-8 walker.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "FreeType/TextStyle.h"

namespace Render {
namespace FreeTypeTexts {

// Style name (byte-wise order) to its description.
extern std::map<std::string, FontDescription> _fonts;
// The style made current by BindFont; null until then.
extern TextStyle* _currentStyle;

// Makes the named style current and returns it. An unregistered name is reported;
// the current style then becomes a default style that is not registered, so that a
// "font" element may still register the name later.
TextStyle* BindFont(const std::string& fontName);
// Registers the description unless the name is registered already (then silently
// keeps the old one).
void AddFont(const std::string& fontName, const FontDescription& description);
bool IsFontLoaded(const std::string& fontName);
// Whether the style's face has a glyph for the code point; spaces, tabs, line
// breaks, soft hyphens and joiners count as present.
bool HasGlyph(const std::string& fontName, uint32_t codePoint);

float GetFontHeight(const std::string& fontName);
float GetCurrentFontHeight();
float GetStyleDescender(const TextStyle* style);

// Width of a one-line string in the current style.
float GetStringWidth(const std::string& text);
// Width of a one-line string in the style: glyph advances with letter spacing and
// kerning; a space or a tab counts the font's space width. Without a font instance
// for the style the width is 0.
float MeasureString(const std::string& text, const TextStyle* style);

}  // namespace FreeTypeTexts
}  // namespace Render
