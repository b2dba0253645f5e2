// Decimal and hexadecimal integer text forms.
//
// The readers are lenient: they take the longest valid prefix and give 0 for
// text that does not start with a number or whose value does not fit. No blanks
// are skipped. Built on Boost.Spirit Qi (kept out of this header).
#pragma once

#include <string>

namespace Int {

// Optional "+" or "-", then decimal digits; 0 when nothing is read or the value
// leaves the 32-bit int range. A null string reads as empty.
int Parse(const char* str);

// Decimal digits (no sign) as a 32-bit unsigned value; 0 on no digits or overflow.
unsigned int ParseUnsigned(const char* str);

// Hexadecimal digits of either case, no "0x" prefix, as a 32-bit unsigned value;
// 0 on no digits or overflow.
unsigned int ParseHex(const std::string& str);

// The upper-case digit of a value 0..15; any other value fails a check and
// gives the character 0.
char HexDigit(int value);

// Exactly eight upper-case hexadecimal digits of the 32-bit pattern of `value`
// (255 gives "000000FF", -1 gives "FFFFFFFF").
std::string ToHexString(int value);

}  // namespace Int
