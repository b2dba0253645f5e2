// Converters of C strings, values to text, key = value lines, comparisons and
// opening files by UTF-8 name.
//
// Every converter checks its string for null and then reads leniently with the
// readers of Int and Float; a null string gives 0 (false) after the failed check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>

namespace utils {

float ParseFloat(const char* str);
// The narrow converters keep only the low bits of the int that Int::Parse reads.
std::int16_t ParseShort(const char* str);
int ParseInt(const char* str);
unsigned int ToInt(const char* str);
std::uint8_t ParseByte(const char* str);
// True for "true" or "yes" in any letter case, or exactly "1"; false otherwise.
bool ParseBool(const char* str);
// Exactly "true" or "false"; any other text (or null) fails a check and is false.
bool ParseBoolStrict(const char* str);

namespace detail {
// The address in upper-case hexadecimal at full pointer width (16 digits on a
// 64-bit build), without a prefix.
std::string PointerToString(const void* p);
}  // namespace detail

// The text a default output string stream writes for the value.
template <typename T>
std::string ToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Pointers other than C strings print as their address (16 upper-case hex digits);
// C strings print as their text, as the stream does.
template <typename T, typename = std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>>
std::string ToString(T* p) {
    return detail::PointerToString(static_cast<const void*>(p));
}

// Splits a line "key = value": the key is the first run of identifier characters
// (letters, digits, "_"), stored as soon as it is found; the value is the rest of
// the line after the next "=" and any blanks or further "=". True when both exist.
bool ParseKeyValue(const std::string& line, std::string& key, std::string& value);

// Byte-wise equality; a null argument fails a check and gives false.
bool Equals(const char* a, const char* b);
// Equality after lower-casing each character through the global locale; a null
// argument fails a check and gives false.
bool EqualsNoCase(const char* a, const char* b);

// Opens a file by UTF-8 path with a C library mode ("rb", "wb", ...); null when
// it cannot be opened. The file is the engine's own: it is closed in the programs
// that the process starts (close-on-exec).
std::FILE* OpenFile(const std::string& path, const std::string& mode);

}  // namespace utils
