// The helpers through which loaders open and read files by name: through the virtual
// file system, the localised variant first (Core::Locale), and the exact-case test of
// a file on the host's disk.
//
// Depends on the virtual file system, the locale, the stream utilities and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO/Stream.h"

namespace File {

// True when a regular file of exactly this name (letter case included) exists on disk.
bool NativeFileExists(const std::string& path);

// The localised variant of the path when localisation is on and the virtual file system
// has it, else the path unchanged.
std::string LocalizedPath(const std::string& path);

// Opens the file for reading through the virtual file system; useAsIs skips the
// localised variant. A missing file gives null, or, with mustExist, throws
// std::runtime_error("File not found: " + name).
IO::StreamPtr OpenFile(const std::string& path, bool useAsIs = false, bool mustExist = false);

// Appends the whole file to bytes; false when it cannot be opened.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool useAsIs = false);

}  // namespace File
