// RGBA colour, one byte per channel, with its text and XML forms.
//
// Text forms: "#" followed by hex pairs RRGGBBAA (missing pairs give 255), or
// ";"-separated decimals "r;g;b;a" (missing parts give 255, values keep their
// low 8 bits). XML form: optional attributes "r", "g", "b", "a".
// Depends on the checks, the number readers and the XML attribute readers.
#pragma once

#include <cstdint>
#include <string>

namespace rapidxml {
template <class Ch>
class xml_node;
}

struct Color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

    // Opaque white, the neutral colour of the product.
    Color() : red(255), green(255), blue(255), alpha(255) {}
    Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : red(red), green(green), blue(blue), alpha(alpha) {}
    // The text form; an empty text is reported and gives opaque white.
    explicit Color(const std::string& c);
    // The XML form; a null element is reported and gives opaque white.
    explicit Color(const rapidxml::xml_node<char>* xe);

    bool operator==(const Color& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    // Channel by channel c * o / 255, truncated.
    Color& operator*=(const Color& o) {
        red = static_cast<uint8_t>(red * o.red / 255);
        green = static_cast<uint8_t>(green * o.green / 255);
        blue = static_cast<uint8_t>(blue * o.blue / 255);
        alpha = static_cast<uint8_t>(alpha * o.alpha / 255);
        return *this;
    }
    Color operator*(const Color& o) const {
        Color result(*this);
        result *= o;
        return result;
    }
};
