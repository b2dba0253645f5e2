#include "Utils/TextLimits.h"

namespace TextLimits {

namespace {

std::string Grouped(size_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// "… " then `how`, the grouped count, " more " and what was left out.
std::string Said(const char* how, size_t count, const char* one, const char* many) {
    return std::string("\xE2\x80\xA6 ") + how + Grouped(count) + " more " +
           (count == 1 ? one : many);
}

}  // namespace

std::string LeftOut(size_t count, const char* one, const char* many) {
    return Said("", count, one, many);
}

std::string LeftOutAtLeast(size_t count, const char* one, const char* many) {
    return Said("at least ", count, one, many);
}

size_t CutPoint(const char* text, size_t size, size_t limit) {
    if (size <= limit) {
        return size;
    }
    // Back to the first byte of the character the bound falls in; a run of
    // continuation bytes longer than a UTF-8 character is no character, and is cut
    // at the bound.
    size_t cut = limit;
    for (size_t back = 0; back < 4 && cut > 0 && IsContinuationByte(text[cut]); ++back) {
        --cut;
    }
    return IsContinuationByte(text[cut]) ? limit : cut;
}

std::string Cut(const char* text, size_t size, size_t limit) {
    if (size <= limit) {
        return std::string(text, size);
    }
    // The line can be no longer than the one that counts every byte.
    const size_t lineRoom = LeftOut(size, "byte", "bytes").size();
    const size_t kept = CutPoint(text, size, limit > lineRoom ? limit - lineRoom : 0);
    return std::string(text, kept) + LeftOut(size - kept, "byte", "bytes");
}

std::string Cut(const std::string& text, size_t limit) {
    return Cut(text.data(), text.size(), limit);
}

}  // namespace TextLimits
