// UTF-8 walkers and the UTF-16 conversions of utf8-cpp.
#include "Utils/Utf8.h"

#include <iterator>

#include <utf8.h>

#include "Utils/Checks.h"

namespace Utf8 {

namespace {

// Masks named by their bit patterns, compared against a lead byte's high bits to tell the sequence
// length.
constexpr unsigned char _1000_0000 = 0x80;
constexpr unsigned char _1100_0000 = 0xC0;
constexpr unsigned char _1110_0000 = 0xE0;
constexpr unsigned char _1111_0000 = 0xF0;
constexpr unsigned char _1111_1000 = 0xF8;

}  // namespace

// Decodes the code point starting at i and advances i past all its bytes.
int NextChar(std::string_view s, std::size_t& i) {
    if (!(i < s.length())) {
        Assert(i < s.length());
        return 0;
    }
    unsigned char ch = static_cast<unsigned char>(s[i++]);
    int followers = 0;
    int value = 0;
    if ((ch & _1000_0000) == 0) {
        return ch;
    } else if ((ch & _1110_0000) == _1100_0000) {
        followers = 1;
        value = ch & 0x1F;
    } else if ((ch & _1111_0000) == _1110_0000) {
        followers = 2;
        value = ch & 0x0F;
    } else if ((ch & _1111_1000) == _1111_0000) {
        followers = 3;
        value = ch & 0x07;
    } else {
        // A stray continuation byte or a longer form returns 0 with one byte consumed, so loops
        // over the text still make progress.
        Assert2(false, "unknown UTF8 prefix");
        return 0;
    }
    for (int k = 0; k < followers; ++k) {
        if (!(i < s.length())) {
            // Cut short by the end of the text: stop there.
            Assert(i < s.length());
            // i is left at the text length, so the caller's loop ends.
            return 0;
        }
        ch = static_cast<unsigned char>(s[i++]);
        Assert((ch & _1100_0000) == _1000_0000);
        value = (value << 6) | (ch & 0x3F);
    }
    return value;
}

// Counts NextChar calls, so each invalid or cut-short sequence counts as one character.
int Length(std::string_view str) {
    int length = 0;
    for (std::size_t i = 0; i < str.length(); ++length) {
        NextChar(str, i);
    }
    return length;
}

// off and count are in characters, not bytes. A negative count takes the rest of the text, and a
// zero count gives an empty string.
std::string Substr(std::string_view str, int off, int count) {
    if (count == 0) {
        return std::string();
    }
    if (off < 0) {
        Assert(off >= 0);
        return std::string();
    }
    std::size_t i = 0;
    int skipped = 0;
    for (; skipped < off && i < str.length(); ++skipped) {
        NextChar(str, i);
    }
    if (i >= str.length()) {
        // The walk reached the end: the text has exactly `skipped` characters.
        const int strLen = skipped;
        Assert(off < strLen);
        return std::string();
    }
    const std::size_t begin = i;
    for (int taken = 0; (count < 0 || taken < count) && i < str.length(); ++taken) {
        NextChar(str, i);
    }
    // The copy spans the bytes between the two character boundaries that were reached.
    return std::string(str.substr(begin, i - begin));
}

std::u16string ToWide(const std::string& str) {
    std::u16string result;
    // The checked utf8-cpp conversion throws on invalid UTF-8. Code points above U+FFFF become
    // surrogate pairs.
    utf8::utf8to16(str.begin(), str.end(), std::back_inserter(result));
    return result;
}

std::string FromWide(const std::u16string& str) {
    std::string result;
    // The checked conversion throws on an unpaired surrogate instead of writing replacement bytes.
    utf8::utf16to8(str.begin(), str.end(), std::back_inserter(result));
    return result;
}

}  // namespace Utf8
