// The helpers through which loaders open and read files by name: through the virtual
// file system, the localised variant first (Core::Locale), and the exact-case test of
// a file on the host's disk; and reading an XML document file (Utils/Xml).
//
// Depends on the virtual file system, the locale, the stream utilities, the XML
// document reader and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO/Stream.h"

namespace Xml {
class Document;
class OnMalformed;
}  // namespace Xml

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

// Reads the whole file as OpenFile opens it and parses it into the document
// (Xml::Document::Parse, which answers a malformed text as onMalformed says). True
// when the document parsed; false when the file cannot be opened (nothing reported,
// the document left as it was; with mustExist OpenFile's error is thrown instead) or
// when a malformed text was reported.
bool ReadXml(const std::string& path, Xml::Document& document, const Xml::OnMalformed& onMalformed,
             bool useAsIs = false, bool mustExist = false);

}  // namespace File
