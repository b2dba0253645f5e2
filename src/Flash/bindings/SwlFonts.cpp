/*
 * Registers fonts taken from a Flash clip: every text child of the clip at the given path gives a
 * font named after that child, added both as a FreeType font description and as a text resource.
 * SwlFontMarkup turns the child's TextStyle into the markup that resource is built from. Children
 * that are not text are warned about and skipped.
 */
#include "Flash/bindings/SwlFonts.h"

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IFlashText.h"
#include "FreeType/FreeTypeTexts.h"
#include "Render/FreeTypeText.h"
#include "Utils/Float.h"
#include "Utils/Int.h"

namespace {

// Prefix for every warning written while loading, so both messages name the same place.
const char kSwlFontsWhere[] = "ResourceFactory::LoadFontsSwl: ";

// A backslash before every double quote and brace, so that the effect stays one
// attribute value of the markup.
std::string EscapeSwlFontEffect(const std::string& effect) {
    std::string out;
    for (char c : effect) {
        if (c == '"' || c == '{' || c == '}') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string SwlFontMarkup(const TextStyle& style) {
    const Color& c = style.color;
    // Red goes in the high byte and alpha in the low byte: red 255, green 0, blue 0, alpha 255
    // gives 0xFF0000FF.
    const int packed = static_cast<int>((static_cast<uint32_t>(c.red) << 24) |
                                        (static_cast<uint32_t>(c.green) << 16) |
                                        (static_cast<uint32_t>(c.blue) << 8) | c.alpha);
    std::string markup = "{font name=\"" + style.face + "\" color=\"#" + Int::ToHexString(packed) +
                         "\" size=\"" + Float::ToString(style.size) + "\" spaceWidth=\"" +
                         Float::ToString(style.spaceWidth) + "\" spacing=\"" +
                         Float::ToString(style.letterSpacing) + "\"";
    // With no effects there is no effects attribute at all. Otherwise the effects are joined by
    // semicolons, each one escaped first, so {"a", "b"} gives effects="a;b".
    if (!style.effects.empty()) {
        markup += " effects=\"";
        for (size_t i = 0; i < style.effects.size(); ++i) {
            markup += (i == 0 ? "" : ";") + EscapeSwlFontEffect(style.effects[i]);
        }
        markup += "\"";
    }
    return markup + "}P{}";
}

void LoadFontsFromSwlClip(const std::string& path) {
    // The intrusive pointer keeps the created object alive while its children are read, and
    // releases it on either return path.
    boost::intrusive_ptr<IGCRef> hold(Flash::FlashResourceManager::Instance().createObject(path));
    // The static cast takes it as given that the factory returns a display object; only a null
    // result is tested.
    IFlashDisplayObject* object = static_cast<IFlashDisplayObject*>(hold.get());
    IFlashMovieClip* clip = object != nullptr ? object->asMovieClip() : nullptr;
    if (clip == nullptr) {
        WriteWarning(kSwlFontsWhere + path + " is not a MovieClip.");
        return;
    }
    for (int i = 0; i < clip->getChildrenCount(); ++i) {
        IFlashDisplayObject* child = clip->getChildAt(i);
        IFlashText* text = child != nullptr ? child->asText() : nullptr;
        if (text == nullptr) {
            WriteWarning(std::string(kSwlFontsWhere) + "not a FlashText object is detected in " +
                         path + ".");
            continue;
        }
        // The font is registered under the child's name, and its family and effects come from that
        // child's style.
        const TextStyle style = text->getStyle();
        const std::string name = child->getName();
        FontDescription description;
        description.family = style.face;
        description.effects = style.effects;
        description.style = style;
        Render::FreeTypeTexts::AddFont(name, description);
        Render::Text::HardPtr resource(
            new Render::FreeType::Text(name, SwlFontMarkup(style), "font=" + name));
        ResourceManager::Instance().Add<Render::Text>(resource.get());
    }
}
