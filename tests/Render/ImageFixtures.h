// Image files made by the tests with the libraries' own encoders (PNG from the
// shared test support, JPEG, WebP) and by hand (DDS, PVRTC container headers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/PngEncoder.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// The shared test support's PNG encoder.
using testsupport::EncodePng;
using testsupport::PngPicture;

// components 1 (gray) or 3 (RGB); pixels from the top row.
Bytes EncodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95);

// components 3 or 4; lossless keeps the exact pixels.
Bytes EncodeWebp(int width, int height, int components, const Bytes& pixels);

struct DdsFile {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    uint32_t mipMaps = 0;
    // size, flags, four-character code, bit count, red, green, blue, alpha masks
    uint32_t format[8] = {32, 0, 0, 0, 0, 0, 0, 0};
    Bytes payload;
};
Bytes MakeDds(const DdsFile& file);
uint32_t FourCC(const char* code);

// The 52-byte legacy PVR header followed by the data.
Bytes MakePvr(uint32_t width, uint32_t height, uint32_t formatFlags, uint32_t alphaMask,
              const Bytes& data, uint32_t tag = 0x21525650);

// Writes the bytes to a file (folders created), relative to the working directory.
void WriteFile(const std::string& path, const Bytes& bytes);

// Rows of a picture from the top: pixel (x, y) of channel c.
Bytes Pattern(int width, int height, int components);

}  // namespace fixtures
