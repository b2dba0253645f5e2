// String helpers: splitting, replacing, slashes, extensions, prefixes and
// indentation. Built on Boost's string algorithms (kept out of this header).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Str {

// The parts between separators, in order, empty parts included; a text without
// the separator is one part. With `trim`, spaces are removed from both ends of
// each part.
std::vector<std::string> Split(const std::string& str, char separator, bool trim = false);

// Splits at every "," and "|", trims white space from each part and collects the
// parts that are not empty ("ui, common|ui" gives {"common", "ui"}).
std::set<std::string> SplitToSet(const std::string& str);

// Every non-overlapping occurrence of `what`, scanned from the left, replaced.
std::string ReplaceAll(const std::string& str, const std::string& what, const std::string& with);

// "\" becomes "/", then each "//" met in one left-to-right pass becomes "/".
std::string NormalizeSlashes(const std::string& path);

// Cuts the path at the last "." of its file name ("a/b.c.png" gives "a/b.c");
// a file name without a point is returned whole.
std::string RemoveExtension(const std::string& path);

// Removes `prefix` from the start of `str` and gives true when it is there (an
// empty prefix always is); false otherwise. A null prefix fails a check.
bool CutPrefix(std::string& str, const char* prefix);

// Puts `indent` before the text (unless `skipFirstLine`) and after every newline
// that is not the text's last character.
std::string IndentLines(const std::string& text, const std::string& indent,
                        bool skipFirstLine = false);

}  // namespace Str
