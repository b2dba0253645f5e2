// Builds SWL library files for the tests from tables: header, directory, texture
// names and symbol records, each directory field replaceable by a corrupt value,
// and the PNG a version-2 library draws from.
//
// Layout written: the 8-byte header, the directory, then, from the next multiple
// of 4, each symbol's tag and record in table order (each starting on a multiple
// of 4), then the extra bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace swltest {

struct SwlSymbolSpec {
    std::string name;
    std::string tag = "TEST";  // four characters
    std::vector<uint8_t> record;
    // When set, written into the directory in place of the true values.
    std::optional<uint16_t> recordLength;
    std::optional<uint32_t> offset;
    std::optional<uint32_t> length;
};

struct SwlFileSpec {
    uint32_t version = 3;
    // Version 2: the first record's name.
    std::string firstName = "$dynamic";
    std::vector<SwlSymbolSpec> symbols;
    // Version 3: the texture names.
    std::vector<std::string> textures;
    // When set, written in place of the true counts (version 2: the record count,
    // "$dynamic" included).
    std::optional<uint32_t> symbolCount;
    std::optional<uint16_t> textureCount;
    std::vector<uint8_t> extra;
};

std::vector<uint8_t> WriteSwl(const SwlFileSpec& spec);

// The record of the test tag (see SwlTestSymbols.h): the width, the label
// NUL-terminated, padding to 4, the marker.
std::vector<uint8_t> TestSymbolRecord(uint32_t width, const std::string& label);

// A movie-clip ("MS  ") record: the 4-byte decoder word (version 3: the decoder
// tag), the frame count, the labels (frame, name) and the children (symbol name,
// instance name), each padded to 4 from the record's start (records start on a
// multiple of 4), then the decoder data as given. labelCount and childCount, when
// set, are written in place of the true counts.
struct ClipRecordSpec {
    std::string word = "dens";
    uint32_t frames = 1;
    std::vector<std::pair<uint32_t, std::string>> labels;
    std::vector<std::pair<std::string, std::string>> children;
    std::vector<uint8_t> decoderData;
    std::optional<uint32_t> labelCount;
    std::optional<uint32_t> childCount;
};
std::vector<uint8_t> ClipSymbolRecord(const ClipRecordSpec& clip);

// A width x height opaque RGBA PNG.
std::vector<uint8_t> SmallPng(int width, int height);

// Writes bytes to a file, creating its folders.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace swltest
