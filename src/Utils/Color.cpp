// Colour text and XML forms.
#include "Utils/Color.h"

#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Utils/Checks.h"
#include "Utils/Int.h"
#include "Utils/Str.h"
#include "Utils/Xml.h"

namespace {

// The hex pair at pos, or 255 when the text is too short to hold it.
uint8_t HexPair(const std::string& c, size_t pos) {
    // "#FF0000" has seven characters, so the alpha pair at 7 needs nine and reads as 255.
    if (c.size() < pos + 2) {
        return 255;
    }
    // A pair that starts with a non-hex character reads as 0.
    return static_cast<uint8_t>(Int::ParseHex(c.substr(pos, 2)));
}

}  // namespace

Color::Color(const std::string& c) : Color() {
    Assert(!c.empty());
    if (c.empty()) {
        return;
    }
    if (c[0] == '#') {
        red = HexPair(c, 1);
        green = HexPair(c, 3);
        blue = HexPair(c, 5);
        alpha = HexPair(c, 7);
        return;
    }
    // Otherwise the text is a semicolon list in red, green, blue, alpha order; missing parts keep
    // the default-constructed values and extra parts are ignored.
    const std::vector<std::string> parts = Str::Split(c, ';');
    uint8_t* channels[4] = {&red, &green, &blue, &alpha};
    // The cast keeps the low byte, so 300 becomes 44.
    for (size_t i = 0; i < 4 && i < parts.size(); ++i) {
        *channels[i] = static_cast<uint8_t>(Int::Parse(parts[i].c_str()));
    }
}

Color::Color(const rapidxml::xml_node<char>* xe) : Color() {
    Assert(xe != NULL);
    if (xe == NULL) {
        return;
    }
    // A missing attribute gives 255; other values are narrowed to the low byte.
    red = static_cast<uint8_t>(Xml::GetIntAttributeOr(xe, "r", 255));
    green = static_cast<uint8_t>(Xml::GetIntAttributeOr(xe, "g", 255));
    blue = static_cast<uint8_t>(Xml::GetIntAttributeOr(xe, "b", 255));
    alpha = static_cast<uint8_t>(Xml::GetIntAttributeOr(xe, "a", 255));
}
