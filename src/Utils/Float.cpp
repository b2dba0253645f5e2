// Float readers and writers on Boost.Spirit Qi / Karma and the C library.
#include "Utils/Float.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <boost/spirit/include/karma_generate.hpp>
#include <boost/spirit/include/karma_real.hpp>
#include <boost/spirit/include/qi_parse.hpp>
#include <boost/spirit/include/qi_real.hpp>

#include "Utils/Checks.h"
#include "Utils/Int.h"

namespace Float {

namespace {

float ParseRange(const char* first, const char* last) {
    float value = 0.0f;
    if (!boost::spirit::qi::parse(first, last, boost::spirit::qi::float_, value)) {
        return 0.0f;
    }
    return value;
}

// glibc writes at least two exponent digits; the text form has at least three,
// so the exponent is padded here. Texts without an exponent (inf, nan) stay.
std::string WidenExponent(const std::string& text) {
    const std::string::size_type e = text.find('e');
    if (e == std::string::npos || e + 1 >= text.size()) {
        return text;
    }
    std::string::size_type digits = e + 1;
    if (text[digits] == '+' || text[digits] == '-') {
        ++digits;
    }
    const std::string::size_type count = text.size() - digits;
    if (count >= 3) {
        return text;
    }
    std::string widened = text;
    widened.insert(digits, 3 - count, '0');
    return widened;
}

}  // namespace

float Parse(const char* str) {
    if (!str) {
        return 0.0f;
    }
    return ParseRange(str, str + std::strlen(str));
}

float FromStringPlain(const std::string& str) {
    return ParseRange(str.data(), str.data() + str.size());
}

float FromString(const std::string& str) {
    if (str.find("/0x") != std::string::npos) {
        return FromStringExact(str);
    }
    return FromStringPlain(str);
}

float FromStringExact(const std::string& str) {
    const std::string::size_type bitsPos = str.find("/0x");
    Assert(bitsPos != std::string::npos);
    if (bitsPos == std::string::npos) {
        return 0.0f;
    }
    const std::uint32_t bits = Int::ParseHex(str.substr(bitsPos + 3));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));

    const std::string floatImage = str.substr(0, bitsPos);
    Assert(floatImage == ToStringE(value));
    return value;
}

std::string ToStringE(float value) {
    char buffer[32];
    const int ret = std::snprintf(buffer, sizeof(buffer), "%e", static_cast<double>(value));
    Assert(ret < (int)sizeof(buffer));
    if (ret < 0 || ret >= (int)sizeof(buffer)) {
        return std::string();
    }
    return WidenExponent(std::string(buffer, static_cast<std::size_t>(ret)));
}

std::string ToString(float value) {
    std::string text;
    std::back_insert_iterator<std::string> sink(text);
    if (!boost::spirit::karma::generate(sink, boost::spirit::karma::float_, value)) {
        return std::string();
    }
    return text;
}

}  // namespace Float
