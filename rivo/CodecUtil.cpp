// Small utilities of the codec's tools.
#include "rivo/CodecUtil.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// `begin` need not end at `length`; the copy gets its own terminator, which is why one extra byte
// is allocated.
char* CopyRange(const char* begin, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, begin, length);
        copy[length] = '\0';
    }
    return copy;
}

}  // namespace

char* StringDuplicate(const char* text) {
    return text != nullptr ? CopyRange(text, std::strlen(text)) : nullptr;
}

char* StringTrimCopy(const char* text, const char* set) {
    if (text == nullptr) {
        return nullptr;
    }
    if (set == nullptr) {
        return StringDuplicate(text);
    }
    // For text "--ab-" and set "-", strspn skips the two leading dashes and the loop then drops
    // the trailing dash, giving "ab"; text made only of set characters gives an empty copy.
    const char* begin = text + std::strspn(text, set);
    const char* end = begin + std::strlen(begin);
    while (end > begin && std::strchr(set, end[-1]) != nullptr) {
        --end;
    }
    return CopyRange(begin, size_t(end - begin));
}

char* StringTrimInPlace(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t begin = 0;
    while (text[begin] != '\0' && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    size_t end = std::strlen(text);
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // The trimmed part moves down inside the same buffer, so the source and destination overlap
    // and memmove is needed instead of memcpy; "  hi " becomes "hi".
    std::memmove(text, text + begin, end - begin);
    text[end - begin] = '\0';
    return text;
}

int StringCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Characters are cast to unsigned char because tolower is undefined for negative values
        // other than EOF.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // When ca equals cb and is 0, both strings have ended together and 0 is returned.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

char* StringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // The first vsnprintf uses up its argument list, so it measures with a copy and keeps `args`
    // for the real formatting; the returned length does not count the terminator, hence the +1.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    char* text = nullptr;
    if (length >= 0) {
        text = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (text != nullptr) {
            std::vsnprintf(text, size_t(length) + 1, format, args);
        }
    }
    va_end(args);
    return text;
}

int StringAllInSet(const char* text, const char* set) {
    // strspn counts the leading characters found in `set`; if that count reaches the terminator,
    // every character of the text is in the set.
    return text[std::strspn(text, set)] == '\0' ? 1 : 0;
}

uint32_t ReverseBits32(uint32_t value) {
    // Each nibble is reversed by table and lands at the mirrored nibble position.
    static const uint8_t kReversedNibble[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                                0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};
    uint32_t result = 0;
    // The low nibble is reversed first and then moved up four places on each later step, so it
    // ends in the top nibble: 0x00000001 becomes 0x80000000.
    for (int n = 0; n < 8; ++n) {
        result = (result << 4) | kReversedNibble[value & 0xF];
        value >>= 4;
    }
    return result;
}

int IsPowerOfTwo(uint32_t value) {
    // value & (value - 1) clears the lowest set bit, which leaves 0 only when exactly one bit was
    // set: 8 & 7 is 0, but 6 & 5 is 4.
    return value != 0 && (value & (value - 1)) == 0 ? 1 : 0;
}

int BitsNeeded(uint32_t value) {
    // For 5 (binary 101) the loop runs three times and returns 3.
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

uint32_t NextPowerOfTwo(uint32_t value) {
    // Above 2^31 the doubling would overflow to 0 and never stop, so 0 is returned instead; for
    // example 5 gives 8 and 0 gives 1.
    if (value > 0x80000000u) {
        return 0;
    }
    uint32_t power = 1;
    while (power < value) {
        power <<= 1;
    }
    return power;
}

double RoundHalfAwayFromZero(double value) {
    // std::round rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(value);
}
