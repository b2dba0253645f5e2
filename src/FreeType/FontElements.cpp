// "font" elements of resource files (see FreeType/FontElements.h).
#include "FreeType/FontElements.h"

#include <cstdint>
#include <vector>

#include "Core/Log.h"
#include "FreeType/FreeTypeTexts.h"
#include "Utils/Color.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace {

// Copies by the stored size rather than relying on a terminator.
std::string AttributeName(const rapidxml::xml_attribute<char>* a) {
    return std::string(a->name(), a->name_size());
}

std::string AttributeValue(const rapidxml::xml_attribute<char>* a) {
    return std::string(a->value(), a->value_size());
}

// The next sibling element with the given name, or null.
const Xml::Element* NextElement(const Xml::Element* e, const char* name) {
    return e->next_sibling(name);
}

// Appends a space and name="value"; the value is inserted without escaping.
void AppendTagAttribute(std::string& markup, const std::string& name, const std::string& value) {
    markup += " " + name + "=\"" + value + "\"";
}

}  // namespace

// Parses colour text with Color and returns the decimal form of 0xAARRGGBB. Example: red 255,
// green 0, blue 0 and alpha 255 give 4294901760.
std::string ColorTextToNumber(const std::string& colorText) {
    const Color c(colorText);
    const uint32_t value = (static_cast<uint32_t>(c.alpha) << 24) |
                           (static_cast<uint32_t>(c.red) << 16) |
                           (static_cast<uint32_t>(c.green) << 8) | static_cast<uint32_t>(c.blue);
    return std::to_string(value);
}

// Writes an effect element as a one-line JSON object. Each attribute becomes a key: type as a
// string, the others as raw values, and color converted to a number. Child anchor elements become
// an anchors count plus ratios and colors arrays, unless the element has an anchors attribute.
std::string EffectElementToJson(const Xml::Element* effect) {
    Assert(effect != nullptr);
    if (effect == nullptr) {
        return "{}";
    }
    std::string json = "{";
    const Xml::Element* anchors = effect->first_node("anchor");
    bool hasPair = false;
    for (const rapidxml::xml_attribute<char>* a = effect->first_attribute(); a != nullptr;
         a = a->next_attribute()) {
        const std::string name = AttributeName(a);
        std::string value = AttributeValue(a);
        // An anchors attribute suppresses the child anchor list.
        if (name == "anchors") {
            anchors = nullptr;
        }
        if (name == "color") {
            value = ColorTextToNumber(value);
        }
        if (hasPair) {
            json += ",";
        }
        if (name == "type") {
            json += "\"" + name + "\":\"" + value + "\"";
        } else {
            // Values other than type are written unquoted, so they go into the JSON exactly as
            // written.
            json += "\"" + name + "\":" + value;
        }
        hasPair = true;
    }
    if (anchors != nullptr) {
        std::string colors;
        std::string ratios;
        int count = 0;
        for (const Xml::Element* anchor = anchors; anchor != nullptr;
             anchor = NextElement(anchor, "anchor")) {
            if (count > 0) {
                colors += ",";
                ratios += ",";
            }
            // A missing value reads as empty.
            colors += ColorTextToNumber(Xml::GetStringAttributeOr(anchor, "color", ""));
            ratios += Xml::GetStringAttributeOr(anchor, "ratio", "");
            ++count;
        }
        if (hasPair) {
            json += ",";
        }
        // Example: two anchors with ratios 0 and 1 give "anchors":2,"ratios":[0,1], followed by
        // the colors array.
        json += "\"anchors\":" + std::to_string(count) + ",\"ratios\":[" + ratios +
                "],\"colors\":[" + colors + "]";
    }
    json += "}";
    return json;
}

namespace Render {
namespace FreeTypeTexts {

// Registers a font from a font element and refuses a name that is already loaded. Style fields are
// read from attributes, with defaults for the optional ones, and each Effect child is converted to
// JSON. Family and effects are copied into the style before AddFont.
void LoadFonts(const Xml::Element* element) {
    Assert(element != nullptr);
    if (element == nullptr) {
        return;
    }
    const std::string name = Xml::GetStringAttribute(element, "name");
    if (IsFontLoaded(name)) {
        WriteError("FreeType font " + name + " is already loaded!");
        return;
    }
    FontDescription description;
    TextStyle& style = description.style;
    description.family = Xml::GetStringAttribute(element, "family");
    style.color = Color(Xml::GetStringAttribute(element, "color"));
    style.size = Xml::GetFloatAttribute(element, "size");
    style.spaceWidth = Xml::GetFloatAttributeOr(element, "spaceWidth", 1.0f);
    style.letterSpacing = Xml::GetFloatAttributeOr(element, "letterSpacing", 0.0f);
    style.lineInterval = Xml::GetFloatAttributeOr(element, "lineInterval", 1.0f);
    style.align = 0;
    // Only the exact value breakAll turns word breaking on.
    style.wordBreak =
        Xml::GetStringAttributeOr(element, "wordBreak", "normal") == "breakAll" ? 1 : 0;
    for (const Xml::Element* effect = element->first_node("Effect"); effect != nullptr;
         effect = effect->next_sibling("Effect")) {
        description.effects.push_back(EffectElementToJson(effect));
    }
    style.face = description.family;
    style.effects = description.effects;
    AddFont(name, description);
}

// Sets name, sets a font= reference and builds a {font ...}P{} markup string from the element's
// attributes; effects are joined with semicolons and escaped.
void LoadTextStyles(const Xml::Element* element, std::string& name, std::string& markup,
                    std::string& styleReference) {
    Assert(element != nullptr);
    if (element == nullptr) {
        return;
    }
    name = Xml::GetStringAttribute(element, "name");
    styleReference = "font=" + name;
    markup = "{font";
    AppendTagAttribute(markup, "name", Xml::GetStringAttribute(element, "family"));
    AppendTagAttribute(markup, "color", Xml::GetStringAttribute(element, "color"));
    AppendTagAttribute(markup, "size", Xml::GetStringAttribute(element, "size"));
    AppendTagAttribute(markup, "spaceWidth",
                       Xml::GetStringAttributeOr(element, "spaceWidth", "1.0"));
    AppendTagAttribute(markup, "spacing", Xml::GetStringAttributeOr(element, "spacing", "0.0"));
    std::string effects;
    for (const Xml::Element* effect = element->first_node("Effect"); effect != nullptr;
         effect = effect->next_sibling("Effect")) {
        if (!effects.empty()) {
            effects += ";";
        }
        effects += EffectElementToJson(effect);
    }
    if (!effects.empty()) {
        // Quotes and braces get a backslash before them, so the JSON can sit inside the quoted
        // attribute and the brace-delimited tag.
        effects = Str::ReplaceAll(effects, "\"", "\\\"");
        effects = Str::ReplaceAll(effects, "{", "\\{");
        effects = Str::ReplaceAll(effects, "}", "\\}");
        AppendTagAttribute(markup, "effects", effects);
    }
    markup += "}P{}";
}

}  // namespace FreeTypeTexts
}  // namespace Render
