// Free functions on path strings.
//
// Paths are UTF-8, relative, and use '/' as separator; '\\' is accepted as a second
// separator wherever a path is split. Depends on the checks only.
#pragma once

#include <string>

namespace Path {

extern const char* const kSeparator;      // "/"
extern const char* const kAltSeparator;   // "\\"
extern const char* const kExtensionMark;  // "."

// Removes "." and empty components and resolves ".." ones, as the operating system
// resolves the path: "a//../../x" and "a/b/../c/../../../x" are "../x". ".." steps above the start
// stay as a
// "../" prefix; a path from the root stays at the root. A path without "/./",
// "/../" and not beginning with "." is returned unchanged.
std::string Canonicalize(const std::string& path);

// Reports an absolute path, a '\\' and the characters :*?|<> (each its own report).
// file names the file that mentions the path and may be empty.
void Validate(const std::string& path, const std::string& file);

// True for a path that starts at a root: a leading '/' or '\\', or a drive ("C:/").
bool IsAbsolute(const std::string& path);

std::string Combine(const std::string& folder, const std::string& file);

// The part before the last separator; empty when there is none.
std::string GetDirectory(const std::string& path);

void FixSlashes(std::string& path);

// Removes the extension of the last component; a leading '.' is not an extension.
std::string RemoveExtension(const std::string& path);

// Wildcard match of a whole name: '*' any run (also empty), '?' one character, every
// other character byte for byte.
bool Match(const std::string& pattern, const std::string& name);

}  // namespace Path
