// The codec's compression entry points: PVRTCCompress in front of the compressor's
// driver, the size check of source images, the version, and the block writers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "rivo/ByteImage.h"
#include "rivo/CodecFile.h"
#include "rivo/CodecMessages.h"
#include "rivo/CodecUtil.h"
#include "rivo/Compressor.h"
#include "rivo/PVRTC.h"
#include "rivo/Words.h"

static_assert(kPVRTCMaxSide == kImageMaxSide, "the working image must hold the largest texture");

namespace {

// Zero and negative sides are refused before the cast, which would turn a negative side into a
// large unsigned value.
bool IsSidePowerOfTwo(int side) {
    return side > 0 && IsPowerOfTwo(uint32_t(side));
}

// Bit-rate code 1 gives 64 pixels a block, 2 gives 32, and any other code 16.
int PixelsPerBlock(int bpp) {
    return bpp == 1 ? 64 : bpp == 2 ? 32 : 16;
}

}  // namespace

int PVRTCCompress(const void* pixels, void* output, int width, int height, int mipOption,
                  int reserved, int twoBit, unsigned options) {
    if (width > kPVRTCMaxSide || height > kPVRTCMaxSide) {
        CodecMessage("\nERROR: Texture too big. Maximum dimension is %d.\n", kPVRTCMaxSide);
        return 0;
    }
    if (!IsSidePowerOfTwo(width) || !IsSidePowerOfTwo(height)) {
        CodecMessage("\nERROR: Texture dimensions are not power of two.\n");
        return 0;
    }
    // Only the two low bits count: an option of 5 becomes 1.
    mipOption &= 3;
    // Options 2 and 3 make the driver read every further level from `pixels`, past
    // the top level, but nothing here tells how large that buffer is.
    if (mipOption >= 2) {
        CodecMessage(
            "\nERROR: MIP option %d (levels from the pixel buffer) is not supported. Use 0 or "
            "1.\n",
            mipOption);
        return 0;
    }
    if (width != height) {
        CodecMessage("\nWARNING: Only square textures supported on some platforms.\n");
    }
    // The fixed driver settings of this entry point: alpha-first bytes, packed rows, punch-through
    // allowed, four channels, variant 0.
    const int byteOrder = 0;  // alpha first
    const int stride = 0;     // packed rows
    const int punchThrough = 1;
    const int channels = 4;
    const int bpp = twoBit != 0 ? 2 : 4;
    const int variant = 0;
    const int linear = 0;
    const int colourLevels = 0;
    const int failed = CompressTexture(pixels, byteOrder, width, height, stride, output, options,
                                       mipOption, reserved, punchThrough, channels, bpp, variant, 0,
                                       linear, colourLevels, nullptr);
    // CompressTexture returns non-zero on failure; this entry point returns 1 for success.
    return failed ? 0 : 1;
}

int GetVersion(int* major, int* minor, int* build, int* fourth) {
    int* outputs[4] = {major, minor, build, fourth};
    int numbers[4] = {0, 0, 0, 0};
    const char* p = kPVRTCVersion;
    // Parses at most four dot-separated decimal numbers; for a text "2.10.3" the outputs are 2,
    // 10, 3 and 0, and 0 is returned.
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') {
            break;
        }
        while (*p >= '0' && *p <= '9') {
            numbers[i] = numbers[i] * 10 + (*p - '0');
            ++p;
        }
        // Parsing stops at the first character after a number that is not a dot, leaving the
        // remaining numbers at 0.
        if (*p != '.') {
            break;
        }
        ++p;
    }
    for (int i = 0; i < 4; ++i) {
        if (outputs[i] != nullptr) {
            *outputs[i] = numbers[i];
        }
    }
    return numbers[3];
}

void CheckImageSize(const char* name, int bpp, int* width, int* height, int* twiddleOff,
                    int verbose) {
    const int originalWidth = *width;
    const int originalHeight = *height;
    // Clears low bits to round down: at rate 2 a width of 100 becomes 96 (multiple of 8), at rate
    // 4 a width of 101 becomes 100 (multiple of 4).
    int w = originalWidth & ~(bpp == 1 || bpp == 2 ? 7 : 3);
    int h = originalHeight & ~(bpp == 1 ? 7 : 3);

    // Tested on the rounded sides before truncation; the warning appears only when twiddling was
    // still on.
    if ((!IsSidePowerOfTwo(w) || !IsSidePowerOfTwo(h)) && !*twiddleOff) {
        CodecMessage("Warning :Image \"%s\" dimensions not powers of 2. Twiddling disabled\n",
                     name);
        *twiddleOff = 1;
    }
    const bool tooLarge = w > kPVRTCMaxSide || h > kPVRTCMaxSide;
    if (tooLarge) {
        if (verbose) {
            CodecMessage("Warning:Src Image dim \"%s\" is too large- truncating\n", name);
        }
        // Any side above 4096 becomes exactly 4096.
        if (w > kPVRTCMaxSide - 1) {
            w = kPVRTCMaxSide;
        }
        if (h > kPVRTCMaxSide - 1) {
            h = kPVRTCMaxSide;
        }
    }
    // Checked after truncation too, so that one side too large cannot carry a zero
    // (or negative, from a corrupt header) other side through.
    if (w <= 0 || h <= 0) {
        CodecMessage("Error :Src Image \"%s\" is too small for compressor \n", name);
        std::exit(1);
    }
    // The rounding warning is not repeated when the truncation warning has already covered this
    // image.
    if (!tooLarge && (w != originalWidth || h != originalHeight) && verbose) {
        CodecMessage("Warning: Image \"%s\" has been truncated to a valid texture size\n", name);
    }
    *width = w;
    *height = h;
}

void WriteBlocksAsText(const void* blocks, std::FILE* stream, int bpp, int pixelCount) {
    if (blocks == nullptr || stream == nullptr) {
        return;
    }
    const uint8_t* data = static_cast<const uint8_t*>(blocks);
    // Two 32-bit words a block; pixels short of a whole block are dropped, so 1024 pixels at rate
    // 4 give 64 blocks and 128 words.
    const int words = pixelCount / PixelsPerBlock(bpp) * 2;
    // Counted per call: every call starts its own layout.
    for (int word = 0; word < words; ++word) {
        // Two line breaks before the first word, then one before every fourth word.
        if (word == 0) {
            std::fputs("\n\n", stream);
        } else if (word % 4 == 0) {
            std::fputs("\n", stream);
        }
        for (int i = 0; i < 4; ++i) {
            std::fprintf(stream, "0x%.2x,", data[size_t(word) * 4 + size_t(i)]);
        }
    }
}

void WriteBlocks(const void* blocks, std::FILE* stream, int bpp, int pixelCount) {
    if (blocks == nullptr || stream == nullptr) {
        return;
    }
    const uint8_t* data = static_cast<const uint8_t*>(blocks);
    const int words = pixelCount / PixelsPerBlock(bpp) * 2;
    for (int word = 0; word < words; ++word) {
        // Each word is read from the block bytes at offset word * 4 and passed to WriteU32.
        WriteU32(stream, LoadU32(data + size_t(word) * 4));
    }
}
