// How often a part occurs in a text, for tests that count lines of a log, a report
// or a file a program wrote.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// The number of times part occurs in the text, overlapping ones too.
inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace testsupport
