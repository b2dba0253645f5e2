// Reading report texts in tests: how often a part occurs in them, and the counts
// that their "… 1,234 more entries" lines give.
#pragma once

#include <cstddef>
#include <string>

namespace scripttest {

// "…", which begins every line that says what a bound left out.
extern const char kEllipsis[];

// The number of times part occurs in the text, overlapping ones too.
size_t Count(const std::string& text, const std::string& part);

// The number of the first "… 1,234 more <stem>…" in the text ("entr" for "entry"
// and "entries"), digits read without their commas; -1 when the text has no such
// line.
long LeftOutCount(const std::string& text, const std::string& stem);

}  // namespace scripttest
