// Reading report texts in tests: how often a part occurs in them, and the counts
// that their "… 1,234 more entries" lines give.
#pragma once

#include <cstddef>
#include <string>

#include "Support/TextCount.h"

namespace scripttest {

// "…", which begins every line that says what a bound left out.
extern const char kEllipsis[];

using testsupport::Count;

// The number of the first "… 1,234 more <stem>…" in the text ("entr" for "entry"
// and "entries"), digits read without their commas; -1 when the text has no such
// line.
long LeftOutCount(const std::string& text, const std::string& stem);

}  // namespace scripttest
