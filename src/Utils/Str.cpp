// String helpers on Boost's string algorithms.
#include "Utils/Str.h"

#include <cstring>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "Utils/Checks.h"

namespace Str {

// token_compress_off keeps empty parts: "a,,b" gives "a", "", "b". Trimming removes only spaces,
// not tabs.
std::vector<std::string> Split(const std::string& str, char separator, bool trim) {
    std::vector<std::string> parts;
    boost::algorithm::split(
        parts, str, [separator](char c) { return c == separator; },
        boost::algorithm::token_compress_off);
    if (trim) {
        for (std::string& part : parts) {
            boost::algorithm::trim_if(part, [](char c) { return c == ' '; });
        }
    }
    return parts;
}

std::set<std::string> SplitToSet(const std::string& str) {
    std::vector<std::string> parts;
    // Splits on commas or pipes, trims whitespace and drops empty parts. The set removes
    // duplicates and sorts: " b, a|b," gives {"a", "b"}.
    boost::algorithm::split(parts, str, boost::algorithm::is_any_of(",|"),
                            boost::algorithm::token_compress_off);
    std::set<std::string> result;
    for (std::string& part : parts) {
        boost::algorithm::trim(part);
        if (!part.empty()) {
            result.insert(part);
        }
    }
    return result;
}

std::string ReplaceAll(const std::string& str, const std::string& what, const std::string& with) {
    return boost::algorithm::replace_all_copy(str, what, with);
}

std::string NormalizeSlashes(const std::string& path) {
    // Backslashes are replaced first, so doubled mixed separators collapse too. The second
    // replacement is a single pass, so "///" becomes "//".
    const std::string forward = boost::algorithm::replace_all_copy(path, "\\", "/");
    return boost::algorithm::replace_all_copy(forward, "//", "/");
}

std::string RemoveExtension(const std::string& path) {
    // Only a dot after the last separator counts: "dir.v2/file" stays unchanged, and "a/b.tar.gz"
    // becomes "a/b.tar".
    const std::string::size_type pos = path.find_last_of("./\\");
    if (pos == std::string::npos || path[pos] != '.') {
        return path;
    }
    return path.substr(0, pos);
}

bool CutPrefix(std::string& str, const char* prefix) {
    if (!prefix) {
        Assert(false);
        return false;
    }
    const std::size_t length = std::strlen(prefix);
    // A str shorter than the prefix compares unequal. An empty prefix matches and erases nothing.
    if (str.compare(0, length, prefix) != 0) {
        return false;
    }
    str.erase(0, length);
    return true;
}

std::string IndentLines(const std::string& text, const std::string& indent, bool skipFirstLine) {
    std::string result = skipFirstLine ? std::string() : indent;
    result.reserve(result.size() + text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        result += text[i];
        // A newline at the very end gets no indent: "a\nb\n" with "  " gives "  a\n  b\n".
        if (text[i] == '\n' && i + 1 < text.size()) {
            result += indent;
        }
    }
    return result;
}

}  // namespace Str
