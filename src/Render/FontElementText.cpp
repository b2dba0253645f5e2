// The "font" element's style and text resource (see Render/FontElementText.h).
#include "Render/FontElementText.h"

#include <string>

#include "Core/ResourceManager.h"
#include "FreeType/FontElements.h"
#include "Render/FreeTypeText.h"

namespace Render {

// Loads the element's fonts before its styles, builds the text from the style output, registers
// it, and returns whatever the manager finds under that name rather than the pointer just created.
Text* LoadFontElement(const Xml::Element* element) {
    FreeTypeTexts::LoadFonts(element);
    std::string name, markup, styleReference;
    FreeTypeTexts::LoadTextStyles(element, name, markup, styleReference);
    Text::HardPtr text(new FreeType::Text(name, markup, styleReference));
    ResourceManager& manager = ResourceManager::Instance();
    manager.Add<Text>(text.get());
    return manager.Find<Text>(name);
}

}  // namespace Render
