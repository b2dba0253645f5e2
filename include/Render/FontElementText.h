// The "font" element of resource description files as a whole: the style it
// registers and the text resource of the same name that shows it. The resource
// factory calls this for every "font" element.
//
// Main thread only. Depends on the font elements, the text resource and the
// resource manager.
#pragma once

#include "Render/Text.h"
#include "Utils/Xml.h"

namespace Render {

// Registers the element's style (LoadFonts), then builds the text resource from the
// element's name, markup and style reference and registers it as a Render::Text;
// the registered text (the earlier one when the name was taken).
Text* LoadFontElement(const Xml::Element* element);

}  // namespace Render
