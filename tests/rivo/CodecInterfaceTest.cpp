// The codec's compression entry points: PVRTCCompress's checks and mip options,
// the size check of source images, the version and the block writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MessageCapture.h"
#include "rivo/PVRTC.h"
#include "PVRTCTestData.h"

using pvrtctest::MessageCapture;

namespace {

// The exact texts PVRTCCompress writes. Failing cases compare the whole captured text with one of
// them, and succeeding cases compare only its start.
const char kSquareWarning[] = "\nWARNING: Only square textures supported on some platforms.\n";
const char kTooBig[] = "\nERROR: Texture too big. Maximum dimension is 4096.\n";
const char kNotPowerOfTwo[] = "\nERROR: Texture dimensions are not power of two.\n";

// Alpha-first pixels of one colour given as red, green, blue, alpha.
std::vector<uint8_t> FlatArgb(int width, int height, pvrtctest::Pixel rgba) {
    // Four bytes per pixel. Taking width as size_t makes the whole product size_t rather than int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Reorders the red-green-blue-alpha argument to alpha first, so {239, 49, 140, 255}
        // becomes the bytes 255, 239, 49, 140.
        pixels[i] = uint8_t(rgba[3]);
        pixels[i + 1] = uint8_t(rgba[0]);
        pixels[i + 2] = uint8_t(rgba[1]);
        pixels[i + 3] = uint8_t(rgba[2]);
    }
    return pixels;
}

// Alpha-first pixels with detail in every channel.
std::vector<uint8_t> PatternArgb(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is 255 on the left half and 120 on the right, so the picture's mean alpha lies
            // between them, which MipOptionFiveFiltersLevelsAsOneDoes checks at the 1 x 1 level.
            pixels.push_back(uint8_t(x < width / 2 ? 255 : 120));
            // Red rises 7 per column, green falls 5 per row and blue follows x xor y times 9. The
            // uint8_t casts wrap anything outside 0 to 255.
            pixels.push_back(uint8_t(x * 7));
            pixels.push_back(uint8_t(255 - y * 5));
            pixels.push_back(uint8_t((x ^ y) * 9));
        }
    }
    return pixels;
}

// The bytes 0, 1, 2, ... as blocks.
std::vector<uint8_t> CountingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // Wraps after 255, but the tests here use at most 128 bytes, so each byte equals its
        // index.
        bytes[i] = uint8_t(i);
    }
    return bytes;
}

// What a stream received from `write`.
template <typename Write>
std::string CapturedWrites(Write write) {
    char* text = nullptr;
    size_t size = 0;
    // The POSIX memory stream keeps its writes in a malloc'd buffer and sets text and size on
    // fflush or fclose. That is why the string is built only after fclose, and why free releases
    // the buffer.
    std::FILE* stream = open_memstream(&text, &size);
    write(stream);
    std::fclose(stream);
    std::string result(text, size);
    std::free(text);
    return result;
}

}  // namespace

TEST(CodecInterface, CompressChecksSizesAndMipOptions) {
    // Channels the decoder widens 4-bit fields to (14, 3 and 8): held exactly.
    const pvrtctest::Pixel colour = {239, 49, 140, 255};
    // The cases show that only the low two bits of mipOption count: 4 behaves as 0, and 7 fails
    // with the message of 3.
    const struct {
        int width, height, mipOption, result;
        const char* message;  // the whole message text
    } cases[] = {
        {256, 128, 0, 1, kSquareWarning},
        {64, 64, 4, 1, ""},  // masks to 0
        {4097, 4096, 0, 0, kTooBig},
        {64, 8192, 0, 0, kTooBig},
        {100, 64, 0, 0, kNotPowerOfTwo},
        {0, 64, 0, 0, kNotPowerOfTwo},
        {64, -64, 0, 0, kNotPowerOfTwo},
        {64, 64, 2, 0,
         "\nERROR: MIP option 2 (levels from the pixel buffer) is not supported. "
         "Use 0 or 1.\n"},
        {64, 64, 3, 0,
         "\nERROR: MIP option 3 (levels from the pixel buffer) is not supported. "
         "Use 0 or 1.\n"},
        {64, 32, 7, 0,
         "\nERROR: MIP option 3 (levels from the pixel buffer) is not supported. "
         "Use 0 or 1.\n"},
    };
    // For each case, checks the return value and the messages. On success it also checks the
    // decoded colour, and on failure that no output byte changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mip " << c.mipOption);
        // The pixels of the top level alone: a driver reading further levels from
        // them would run past their end.
        const bool sane = c.width > 0 && c.height > 0 && c.width <= 4096 && c.height <= 4096;
        // Rejected sizes (zero, negative or over 4096) get a 1 x 1 picture and 64 output bytes,
        // because their own size can't be used to allocate.
        const auto pixels = FlatArgb(sane ? c.width : 1, sane ? c.height : 1, colour);
        // Uses the output size for mip option 0, which also fits the 64 x 64 case with option 4,
        // since 4 masks to 0.
        const size_t bytes = sane ? size_t(PVRTCDataSize(c.width, c.height, 0, 0)) : 64;
        // The 0xCD fill lets the failure branch prove that not one byte was written.
        std::vector<uint8_t> data(bytes, 0xCD);
        // A new capture for each case, so Text() holds only this case's messages.
        MessageCapture capture;
        EXPECT_EQ(
            PVRTCCompress(pixels.data(), data.data(), c.width, c.height, c.mipOption, 0, 0, 0),
            c.result);
        const std::string text = capture.Text();
        if (c.result == 1) {
            // The empty expected message of the 64 x 64 case matches any captured text, because
            // only the prefix is compared.
            EXPECT_EQ(text.substr(0, std::string(c.message).size()), c.message);
            // The bottom-right pixel must decode to the flat colour exactly, because each channel
            // was chosen to survive the 4-bit widening.
            const auto rgba = pvrtctest::Decode(data, c.width, c.height, 0, 0);
            EXPECT_EQ(pvrtctest::At(rgba, c.width, c.width - 1, c.height - 1), colour);
        } else {
            EXPECT_EQ(text, c.message);
            EXPECT_EQ(data, std::vector<uint8_t>(bytes, 0xCD));
        }
    }
}

TEST(CodecInterface, MipOptionFiveFiltersLevelsAsOneDoes) {
    const auto pixels = PatternArgb(32, 32);
    const size_t bytes = size_t(PVRTCDataSize(32, 32, 1, 0));
    // The two outputs start with different fills (0x00 and 0xFF), so their equality shows that
    // both calls wrote every byte.
    std::vector<uint8_t> one(bytes, 0x00);
    std::vector<uint8_t> five(bytes, 0xFF);
    ASSERT_EQ(PVRTCCompress(pixels.data(), one.data(), 32, 32, 1, 0, 0, 0), 1);
    ASSERT_EQ(PVRTCCompress(pixels.data(), five.data(), 32, 32, 5, 0, 0, 0), 1);
    EXPECT_EQ(one, five);
    // The 1 x 1 level (centred at 15, 15) shows the mean of the picture's alpha,
    // half 255 and half 120, as nearly as a translucent alpha holds it.
    const auto rgba = pvrtctest::Decode(one, 32, 32, 6, 0);
    // (255 + 120 + 1) / 2 = 188, the rounded mean. The tolerance of 24 allows for the coarse steps
    // of a translucent alpha.
    EXPECT_NEAR(pvrtctest::At(rgba, 32, 15, 15)[3], (255 + 120 + 1) / 2, 24);
    EXPECT_EQ(pvrtctest::At(rgba, 32, 16, 16)[3], 0);  // outside the level
}

TEST(CodecInterface, CheckImageSizeRoundsTruncatesAndWarns) {
    // The three texts are compared byte for byte, including their uneven spacing around the
    // colons.
    const std::string twiddle =
        "Warning :Image \"sky.bmp\" dimensions not powers of 2. Twiddling disabled\n";
    const std::string truncated =
        "Warning: Image \"sky.bmp\" has been truncated to a valid texture size\n";
    const std::string tooLarge = "Warning:Src Image dim \"sky.bmp\" is too large- truncating\n";
    const struct {
        int bpp, width, height, twiddleOff, verbose;
        int outWidth, outHeight, outTwiddleOff;
        std::string messages;
    } cases[] = {
        {4, 102, 60, 0, 1, 100, 60, 1, twiddle + truncated},
        {4, 102, 60, 0, 0, 100, 60, 1, twiddle},
        {4, 102, 60, 1, 1, 100, 60, 1, truncated},
        {4, 64, 64, 0, 1, 64, 64, 0, ""},
        {4, 67, 35, 0, 1, 64, 32, 0, truncated},
        {2, 20, 7, 0, 1, 16, 4, 0, truncated},
        {1, 20, 15, 0, 1, 16, 8, 0, truncated},
        {3, 20, 15, 0, 1, 20, 12, 1, twiddle + truncated},  // other codes round to 4
        {4, 5000, 64, 0, 1, 4096, 64, 1, twiddle + tooLarge},
        {4, 5000, 64, 0, 0, 4096, 64, 1, twiddle},
        {2, 8192, 8195, 0, 1, 4096, 4096, 0, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bpp
                                        << " bpp, verbose " << c.verbose);
        // Copies are needed because CheckImageSize rewrites the sizes and the flag through
        // pointers.
        int width = c.width;
        int height = c.height;
        int twiddleOff = c.twiddleOff;
        MessageCapture capture;
        CheckImageSize("sky.bmp", c.bpp, &width, &height, &twiddleOff, c.verbose);
        EXPECT_EQ(width, c.outWidth);
        EXPECT_EQ(height, c.outHeight);
        EXPECT_EQ(twiddleOff, c.outTwiddleOff);
        EXPECT_EQ(capture.Text(), c.messages);
    }
}

// A side that is zero or less after rounding ends the process with exit code 1 instead of
// returning.
TEST(CodecInterfaceDeathTest, CheckImageSizeEndsTheProcessForAZeroSide) {
    const struct {
        int width, height;
    } cases[] = {{3, 64}, {64, -8}, {5000, 2}};  // the last: truncated, then found too small
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto run = [&] {
            // Inside the lambda, so the process EXPECT_EXIT runs writes its messages to stderr,
            // where the death-test pattern is matched.
            SetMessageStream(stderr);
            int width = c.width;
            int height = c.height;
            int twiddleOff = 0;
            CheckImageSize("tiny.bmp", 4, &width, &height, &twiddleOff, 0);
        };
        // The pattern is a regular expression, and its quotes and spaces match literally.
        EXPECT_EXIT(run(), testing::ExitedWithCode(1),
                    "Error :Src Image \"tiny.bmp\" is too small for compressor");
    }
}

TEST(CodecInterface, Version) {
    // Every output starts at 7, so the expected zeros show that GetVersion wrote each of them.
    int major = 7;
    int minor = 7;
    int build = 7;
    int fourth = 7;
    EXPECT_EQ(GetVersion(&major, &minor, &build, &fourth), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 155);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(fourth, 0);
    // The version string agrees with the major and minor numbers, 1 and 155.
    EXPECT_EQ(std::string(kPVRTCVersion), "1.155");
}

TEST(CodecInterface, BlockWritersLayoutAndOrder) {
    const auto blocks = CountingBytes(128);  // 16 blocks of 16 x 16 pixels at 4 bpp
    // Text: two line breaks, then lines of four words, each byte as "0x%.2x,".
    auto textOf = [&](size_t bytes) {
        std::string text = "\n\n";
        for (size_t i = 0; i < bytes; ++i) {
            if (i > 0 && i % 16 == 0) {
                text += "\n";
            }
            char entry[8];
            // "0x%02x," takes six characters plus the terminator, which fits entry[8].
            std::snprintf(entry, sizeof entry, "0x%02x,", blocks[i]);
            text += entry;
        }
        return text;
    };
    // At 4 bpp the writer emits all 128 bytes. The counts 128, 64 and 32 at 4, 2 and 1 bpp each
    // equal 256 times bpp over 8.
    EXPECT_EQ(CapturedWrites([&](std::FILE* s) { WriteBlocksAsText(blocks.data(), s, 4, 256); }),
              textOf(128));
    EXPECT_EQ(textOf(128).substr(0, 26), "\n\n0x00,0x01,0x02,0x03,0x04");
    // The word count starts again with every call; 2 bpp blocks hold 32 pixels.
    EXPECT_EQ(CapturedWrites([&](std::FILE* s) {
                  WriteBlocksAsText(blocks.data(), s, 2, 256);
                  WriteBlocksAsText(blocks.data(), s, 2, 256);
              }),
              textOf(64) + textOf(64));

    // Binary: the words as they lie in the blocks, modulation word first.
    const std::string binary =
        CapturedWrites([&](std::FILE* s) { WriteBlocks(blocks.data(), s, 4, 256); });
    // Binary output is the block bytes unchanged, in their stored order.
    EXPECT_EQ(binary, std::string(blocks.begin(), blocks.end()));
    EXPECT_EQ(CapturedWrites([&](std::FILE* s) { WriteBlocks(blocks.data(), s, 1, 256); }),
              std::string(blocks.begin(), blocks.begin() + 32));

    // Nothing without blocks or a stream.
    EXPECT_EQ(CapturedWrites([&](std::FILE* s) {
                  // Null blocks write nothing, even to a valid stream.
                  WriteBlocksAsText(nullptr, s, 4, 256);
                  WriteBlocks(nullptr, s, 4, 256);
              }),
              "");
    // A null stream with real blocks must simply return. The test passes if these calls don't
    // crash.
    WriteBlocksAsText(blocks.data(), nullptr, 4, 256);
    WriteBlocks(blocks.data(), nullptr, 4, 256);
}
