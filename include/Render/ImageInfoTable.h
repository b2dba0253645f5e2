// The image information table: which file formats and variants exist for an
// image name, and the image's size and alpha, known without opening the file.
//
// Filled from "GfxFileInfo.xml" at start-up (Render::ImageLoader::ReadGfxFileInfo),
// by texture descriptions that carry a size and by header reads. Image loads on
// worker threads read it while the main thread may add records, so every access
// takes the table's lock. Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Render {

// Format bits; the same values name the image types of the loader. The format
// table (Render/ImageFormats.h) gives each format's bit.
enum ImageFormatBits : uint8_t {
    FORMAT_PNG = 1,
    FORMAT_JPG = 2,
    FORMAT_WEBP = 4,
    FORMAT_PVRTC = 8,
    FORMAT_DDS = 16,
};

struct ImageInfo {
    uint8_t formats = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool hasAlpha = false;
};

namespace ImageInfoTable {

// The record stored under exactly this key when it holds all the required bits
// (any record when required is 0); false otherwise.
bool Lookup(const std::string& key, uint8_t required, ImageInfo* out = nullptr);

// Stores the record under the key; an existing record only gains the format bits.
void Register(const std::string& key, const ImageInfo& info);

// Replaces the whole table at once (readers see either the old or the new one)
// and sets the loaded flag.
void Replace(std::map<std::string, ImageInfo> records, bool loaded);

// Whether "GfxFileInfo.xml" has been read into the table.
bool IsLoaded();

// Empties the table and clears the loaded flag.
void Clear();

}  // namespace ImageInfoTable

}  // namespace Render
