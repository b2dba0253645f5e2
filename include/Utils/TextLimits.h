// Texts kept to a size, and the words that say what was cut.
//
// A report (a failed check, a Lua error with its stack trace) describes whatever the
// program or a script holds, so each of its parts has a bound, and what a bound cuts
// off is said in its place: "… 99 more entries", "… 1,048,000 more bytes". Cutting
// costs time and memory in the size kept, never in the size cut off. A cut never
// splits a UTF-8 character; sizes and counts of text are in bytes, as Lua's "#"
// counts them.
#pragma once

#include <cstddef>
#include <string>

namespace TextLimits {

// "… " then the count with its digits in groups of three ("1,048,000"), " more " and
// what was left out, named `one` for a count of 1 and `many` for any other ("… 1 more
// entry", "… 99 more entries").
std::string LeftOut(size_t count, const char* one, const char* many);

// The same for a count given up on at a bound of its own: "… at least 100,000 more
// entries".
std::string LeftOutAtLeast(size_t count, const char* one, const char* many);

// The size of the longest start of the text, at most limit bytes, that ends between
// two UTF-8 characters: the whole size when it fits.
size_t CutPoint(const char* text, size_t size, size_t limit);

// The text when it fits in limit bytes; else as many of its first bytes as fit in
// limit bytes together with LeftOut of the bytes after them (a limit too small for
// that line gives the line alone).
std::string Cut(const char* text, size_t size, size_t limit);
std::string Cut(const std::string& text, size_t limit);

}  // namespace TextLimits
