/*
 * Reads the count that the first "ellipsis N more <stem>" line of a text gives, or -1 when no such
 * line is present.
 */
#include "ReportText.h"

#include <algorithm>
#include <regex>

namespace scripttest {

const char kEllipsis[] = "\xE2\x80\xA6";

long LeftOutCount(const std::string& text, const std::string& stem) {
    const std::regex pattern(std::string(kEllipsis) + " ([0-9,]+) more " + stem);
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return -1;
    }
    std::string digits = match[1];
    // The commas come out first, so "1,234" reads as 1234; std::stol alone would stop at the comma
    // and give 1.
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
}

}  // namespace scripttest
