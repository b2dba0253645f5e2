// Integer readers on Boost.Spirit Qi's numeric parsers and the hex writers.
#include "Utils/Int.h"

#include <cstdint>
#include <cstring>

#include <boost/spirit/include/qi_numeric.hpp>
#include <boost/spirit/include/qi_parse.hpp>

#include "Utils/Checks.h"

namespace Int {

namespace {

// Qi fails on no digits and on overflow; both read as 0. Parsing without a
// skipper is what makes a leading blank unreadable.
template <typename T, typename Parser>
T ParsePrefix(const char* first, const char* last, const Parser& parser) {
    T value = 0;
    if (!boost::spirit::qi::parse(first, last, parser, value)) {
        return 0;
    }
    return value;
}

}  // namespace

int Parse(const char* str) {
    if (!str) {
        return 0;
    }
    return ParsePrefix<int>(str, str + std::strlen(str), boost::spirit::qi::int_);
}

unsigned int ParseUnsigned(const char* str) {
    if (!str) {
        return 0;
    }
    return ParsePrefix<unsigned int>(str, str + std::strlen(str), boost::spirit::qi::uint_);
}

unsigned int ParseHex(const std::string& str) {
    const char* first = str.data();
    return ParsePrefix<unsigned int>(first, first + str.size(),
                                     boost::spirit::qi::uint_parser<unsigned int, 16>());
}

char HexDigit(int value) {
    if (value >= 0 && value <= 9) {
        return static_cast<char>('0' + value);
    }
    if (value >= 10 && value <= 15) {
        return static_cast<char>('A' + value - 10);
    }
    Assert(false);
    return 0;
}

std::string ToHexString(int value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    std::string text(8, '0');
    for (int i = 0; i < 8; ++i) {
        text[7 - i] = HexDigit(static_cast<int>((bits >> (4 * i)) & 0xF));
    }
    return text;
}

}  // namespace Int
