// UTF-8 characters in byte strings, and conversions to and from UTF-16.
//
// Text in the engine is UTF-8; UTF-16 is only for the interfaces that want it.
// The character walkers report malformed bytes as failed checks and never read
// past the end of the text. The conversions use utf8-cpp and throw its
// exceptions on malformed input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

// Reads the character whose lead byte is at `i` and moves `i` past it; gives its
// code point. An unknown lead byte is reported and gives 0 with `i` moved by one;
// a sequence cut short by the end is reported and gives 0 with `i` at the end.
// Overlong forms and surrogates are not rejected.
int NextChar(std::string_view str, std::size_t& i);

// The number of characters (an unknown lead byte counts as a character of one
// byte).
int Length(std::string_view str);

// `count` characters from the character offset `off`, or all the rest when the
// text ends first or `count` is negative; empty for a count of 0. The offset must
// be below the length.
std::string Substr(std::string_view str, int off, int count);

// UTF-8 to UTF-16 (surrogate pairs above U+FFFF). Throws utf8::exception.
std::u16string ToWide(const std::string& str);

// UTF-16 to UTF-8. Throws utf8::invalid_utf16 on a lone surrogate.
std::string FromWide(const std::u16string& str);

}  // namespace Utf8
