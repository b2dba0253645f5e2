// Round trips through the PVRTC codec for the quality tests and the compressor
// benchmark: pictures made here (and a crop of the game's background kept beside
// the tests), compression through PVRTCCompress, decoding through PVRTCDecompress,
// the PSNR of colour and of alpha, and a plain one-pass encoder to measure the
// compressor against.
//
// Depends on: PVRTC.h (no test framework: the benchmark builds this too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace roundtrip {

// Pixels of 4 bytes in the decoder's order: red, green, blue, alpha; rows from the
// top.
struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

enum class Kind {
    Flat,       // one opaque colour
    Gradient,   // a horizontal ramp of every colour channel
    Radial,     // two colours blended by the distance from the centre
    Shapes,     // low-frequency noise under sharp-edged shapes
    Noise,      // every pixel its own random colour
    CutOut,     // opaque shapes on a fully transparent ground (alpha 0 and 255)
    AlphaRamp,  // a colour ramp whose alpha rises softly from 0 to 255
};

// Every kind, in the order above.
const std::vector<Kind>& AllKinds();
const char* KindName(Kind kind);
// The picture of a kind at size x size; the same at every size up to its detail
// (noise is per pixel).
Picture MakePicture(Kind kind, int size);

// The committed crop of the game's background (tests/rivo/data/background_512.bmp):
// 512 x 512 pixels, opaque, in a 24-bit BMP file. `size` (at most 512) takes the bottom-centre part
// of it, where the background's haze and its stars lie. False when the file cannot be read.
bool LoadBackgroundCrop(const std::string& path, int size, Picture* picture);

// The width x height part of the picture whose top left pixel is (x, y) (inside it).
Picture Crop(const Picture& picture, int x, int y, int width, int height);

// The picture in PVRTCCompress's order: alpha, red, green, blue.
std::vector<uint8_t> AlphaFirst(const Picture& picture);

// PVRTC data of the picture through PVRTCCompress at 4 or 2 bits per pixel and the
// given effort (0 to 4), with every mip level when `mipChain`. Empty when
// PVRTCCompress fails.
std::vector<uint8_t> Compress(const Picture& picture, int bpp, int effort, bool mipChain = false);
// The top level of PVRTC data decoded through PVRTCDecompress (red, green, blue,
// alpha).
std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int width, int height, int bpp);

// A 64-bit hash of the bytes (FNV-1a), by which compressed data is pinned.
uint64_t DataHash(const std::vector<uint8_t>& data);

// Mean squared errors and PSNRs (10 log10(255^2 / mse), infinite for mse 0) of
// red, green and blue together and of alpha apart.
struct Quality {
    double mseColour = 0.0;
    double mseAlpha = 0.0;
    double psnrColour = 0.0;
    double psnrAlpha = 0.0;
};
Quality Measure(const Picture& original, const std::vector<uint8_t>& decodedRgba);

// The one-pass baseline encoder, top level only, sides powers of two of at least
// two blocks (8 pixels, 16 across at 2 bpp): per block the ends of its colours
// along their principal axis as colours A and B, then per pixel the modulation
// value whose decoded colour (over the four neighbouring blocks, as the decoder
// mixes them) is nearest. At 4 bpp (standard weights) the ends are quantised as a
// pair through QuantisePair; at 2 bpp (direct modulation, which shows A or B and
// nothing between) each end is held as nearly as its slot allows.
std::vector<uint8_t> BaselineEncode(const Picture& picture, int bpp);

}  // namespace roundtrip
