// The "font" elements of resource description files: each declares one text style,
// with its glyph effects as "Effect" child elements. The resource factory calls
// LoadFonts to register the style and LoadTextStyles for the markup of the text
// resource of the same name.
//
// Main thread only. Depends on the font registry, the XML attribute readers, Color,
// the string helpers and the log.
#pragma once

#include <string>

#include "Utils/Xml.h"

namespace Render {
namespace FreeTypeTexts {

// Registers the element's style under its "name"; a name registered already is
// reported and leaves the registry unchanged.
void LoadFonts(const Xml::Element* element);

// The text resource's name, its markup (a font tag around the letter P) and its
// style reference "font=" + name.
void LoadTextStyles(const Xml::Element* element, std::string& name, std::string& markup,
                    std::string& styleReference);

}  // namespace FreeTypeTexts
}  // namespace Render

// One "Effect" element as a JSON object text, without blanks: its attributes in order
// ("type" quoted, "color" as a colour number, the others copied as JSON), then the
// gradient anchors of its "anchor" children unless it has an "anchors" attribute.
std::string EffectElementToJson(const Xml::Element* effect);

// A colour text as the decimal number 0xAARRGGBB that effect descriptions use.
std::string ColorTextToNumber(const std::string& colorText);
