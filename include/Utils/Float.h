// Float text forms: the lenient reader, the default writer and the exact form.
//
// The exact form is a decimal image, "/0x" and the float's 32-bit IEEE pattern
// in hexadecimal ("1.500000e+000/0x3FC00000"); reading it restores the value bit
// for bit. The writer is Boost.Spirit Karma's (kept out of this header).
#pragma once

#include <string>

namespace Float {

// Optional sign, digits with optional fraction and exponent, or nan / inf /
// infinity in any letter case, read from the start of the text; the rest is
// ignored. 0 when nothing can be read (also for a null string). Decimal numbers
// round correctly to the nearest float, in any locale; a number beyond the float
// range ("1e39") cannot be read and gives 0, one below it the nearest subnormal
// or zero.
float Parse(const char* str);
float FromStringPlain(const std::string& str);

// The exact form when the text holds "/0x", the plain form otherwise.
float FromString(const std::string& str);

// Reads the exact form. The value always comes from the bits; a decimal image
// that is not ToStringE of that value is reported, and the bits still win.
float FromStringExact(const std::string& str);

// printf's "%e" of the value with an exponent of at least three digits
// (1.5 gives "1.500000e+000").
std::string ToStringE(float value);

// The default float generator of Boost.Spirit Karma ("1.5", "0.1", "1.678e07");
// an empty string when generation fails.
std::string ToString(float value);

}  // namespace Float
