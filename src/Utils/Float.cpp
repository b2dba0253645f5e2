// Float readers and writers: the C library's correctly rounded reader behind a
// scanner of the accepted forms, Boost.Spirit Karma and the C library's printf.
#include "Utils/Float.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include <boost/spirit/include/karma_generate.hpp>
#include <boost/spirit/include/karma_real.hpp>

#include "Utils/Checks.h"
#include "Utils/Int.h"

namespace Float {

namespace {

// Case-insensitive match of an ASCII word at p; returns the position after it.
const char* MatchWord(const char* p, const char* last, const char* word) {
    for (; *word != 0; ++p, ++word) {
        if (p == last || (*p | 0x20) != *word) {
            return nullptr;
        }
    }
    return p;
}

const char* SkipDigits(const char* p, const char* last) {
    while (p != last && *p >= '0' && *p <= '9') {
        ++p;
    }
    return p;
}

// The C library's float reader in the "C" locale, whatever locale the program sets.
float ReadDecimal(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    errno = 0;
    const float value = strtof_l(text.c_str(), nullptr, cLocale);
    // An overflow is no value: the text is unreadable, as the reader's contract has
    // it. An underflow gives the nearest float (a subnormal or zero), which is exact.
    if (errno == ERANGE && std::isinf(value)) {
        return 0.0f;
    }
    return value;
}

// The longest number at the start of [first, last): an optional sign, then nan
// (optionally with a parenthesised run), inf or infinity in any letter case, or
// digits with an optional fraction and an optional exponent. Decimal numbers are
// rounded correctly to the nearest float; one beyond the float range is unreadable.
// 0 when nothing can be read.
float ParseRange(const char* first, const char* last) {
    const char* p = first;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (const char* end = MatchWord(p, last, "nan")) {
        if (end != last && *end == '(') {
            // "nan(" must be closed, or nothing is read.
            if (std::find(end, last, ')') == last) {
                return 0.0f;
            }
        }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return negative ? -nan : nan;
    }
    if (MatchWord(p, last, "inf") != nullptr) {
        const float inf = std::numeric_limits<float>::infinity();
        return negative ? -inf : inf;
    }
    const char* digits = p;
    p = SkipDigits(p, last);
    bool anyDigit = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = p + 1;
        const char* end = SkipDigits(fraction, last);
        if (anyDigit || end != fraction) {
            anyDigit = true;
            p = end;
        }
    }
    if (!anyDigit) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        const char* end = SkipDigits(q, last);
        if (end != q) {
            p = end;
        }
    }
    return ReadDecimal(std::string(first, p));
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
