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

// A raster-sprite ("RAST") record of a library version. Version 2 writes the grid
// record when gridKind is 2, then the mask bytes as given (the 1-bit mask of
// maskWidth x maskHeight cells); version 3 writes the texture number, the grid
// (gridEnabled) and the mask length (maskLength when set, else the mask's size),
// then the mask bytes (opacity-mask data, see OpacityMaskBytes).
struct RasterRecordSpec {
    uint32_t gridKind = 0;
    int16_t texture = 0;
    // x, y, width, height as fractions of the texture.
    float region[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // left, top, right, bottom.
    float rect[4] = {0.0f, 0.0f, 10.0f, 10.0f};
    uint32_t gridEnabled = 0;
    // left, top, right, bottom.
    float grid[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint16_t maskWidth = 0;
    uint16_t maskHeight = 0;
    std::optional<uint16_t> maskLength;
    std::vector<uint8_t> mask;
};
std::vector<uint8_t> RasterSymbolRecord(const RasterRecordSpec& raster, uint32_t version);

// A text-field ("TEXT") record: kind, box, font name, alignment, size, the colour
// word as stored (version 2: 0xAARRGGBB; version 3: the bytes red, green, blue,
// alpha from the lowest byte up), letter spacing (kind >= 2) and line interval
// (kind >= 3), the text and the effects, padded as the format says. The counts
// and lengths, when set, are written in place of the true ones.
struct TextRecordSpec {
    int32_t kind = 1;
    float width = 100.0f;
    float height = 20.0f;
    std::string font = "Arial";
    uint16_t align = 0;
    float size = 12.0f;
    uint32_t colour = 0xffffffff;
    float letterSpacing = 0.0f;
    float lineInterval = 0.0f;
    std::string text;
    std::vector<std::string> effects;
    std::optional<uint16_t> fontLength;
    std::optional<uint32_t> effectCount;
    std::optional<uint32_t> effectLength;  // of every effect
};
std::vector<uint8_t> TextSymbolRecord(const TextRecordSpec& text);

// Opacity-mask data: the width, the row count, then per row its run count and the
// runs (first and last opaque column).
using OpacityMaskRow = std::vector<std::pair<uint16_t, uint16_t>>;
std::vector<uint8_t> OpacityMaskBytes(uint16_t width, const std::vector<OpacityMaskRow>& rows);

// A width x height opaque RGBA PNG.
std::vector<uint8_t> SmallPng(int width, int height);
// A width x height RGBA PNG of the pixels given (rows from the top, 4 bytes a
// pixel: red, green, blue, alpha).
std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint8_t>& pixels);

// Writes bytes to a file, creating its folders.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace swltest
