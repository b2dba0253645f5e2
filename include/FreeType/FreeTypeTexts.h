// The font registry: the named text styles of the program, the current style, and
// the measuring of one-line strings in a style, and immediate printing.
//
// Registered styles are never removed, so a pointer to a stored TextStyle stays
// valid until exit. Main thread only. Depends on the text style, the font-instance
// factory, the UTF-8 walker and (for printing) the text resource.
#pragma once

#include <cstdint>
#include <string>

#include "FreeType/TextStyle.h"
#include "Utils/IPoint.h"

namespace Render {
namespace FreeTypeTexts {

// Makes the named style current and returns it. An unregistered name is reported;
// the current style then becomes a default style that is not registered, so that a
// "font" element may still register the name later.
TextStyle* BindFont(const std::string& fontName);
// Registers the description unless the name is registered already (then silently
// keeps the old one).
void AddFont(const std::string& fontName, const FontDescription& description);
bool IsFontLoaded(const std::string& fontName);
// The registered description of the name; null when the name is not registered.
// The description stays where it is until exit.
FontDescription* FindFont(const std::string& fontName);
// The name under which the style is registered; null when the style is no
// registered one.
const std::string* FindStyleName(const TextStyle* style);
// The style made current by BindFont; null until then.
TextStyle* GetCurrentStyle();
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

// Immediate printing in the current style: each call lays the markup text out,
// draws it once at the point with the scale and the alignment codes of Render::Text
// and forgets it. A wrap width of 0 or less leaves the text unwrapped. Without a
// current style the check "_currentStyle" is reported and nothing is drawn. The
// last argument of the point forms is accepted and ignored.
void Print(float x, float y, float wrapWidth, const std::string& text, float scale = 1.0f,
           int hAlign = 0, int vAlign = 4);
void PrintAt(const IPoint& position, const std::string& text, float scale = 1.0f, int hAlign = 0,
             int vAlign = 4, int unused = 0);
void PrintInt(int x, int y, const std::string& text, float scale = 1.0f, int hAlign = 0,
              int vAlign = 4, int unused = 0);
void PrintFloat(float x, float y, const std::string& text, float scale = 1.0f, int hAlign = 0,
                int vAlign = 4, int unused = 0);

}  // namespace FreeTypeTexts
}  // namespace Render
