// PNG files made by the tests with libpng's own encoder: any colour type and bit
// depth, with an optional palette and transparency chunk.
// Depends on: libpng (no test framework: the PVRTC decode benchmark builds this too).
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

struct PngPicture {
    int width = 0;
    int height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;     // the file's rows from the top, packed as the bit depth says
    std::vector<uint8_t> palette;  // RGB triples for palette images
    std::vector<uint8_t> trns;     // palette alpha values
};

// The PNG file's bytes; throws std::runtime_error when libpng refuses the picture.
std::vector<uint8_t> EncodePng(const PngPicture& picture);

}  // namespace testsupport
