// The image loader's entry to the PVRTC decoder for data read from files: sizes and
// data lengths refused through the engine's reports, and data long enough decoded
// as the codec's own entry decodes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Support/ReportRecorder.h"
#include "Support/RandomBytes.h"
#include "rivo/PVRTC.h"
#include "rivo/PVRTCDecompressChecked.h"

// Each case must return 0 and raise exactly one halt report with the given message.
TEST(PVRTCDecompressChecked, RefusesBadSizesAndShortData) {
    const struct {
        int width, height, level, mode;
        size_t bytes;
        const char* message;
    } cases[] = {
        {0, 8, 0, 0, 32, "PVRTC texture size 0x8 is outside 1..4096"},
        {8, 0, 0, 0, 32, "PVRTC texture size 8x0 is outside 1..4096"},
        {-8, 8, 0, 0, 32, "PVRTC texture size -8x8 is outside 1..4096"},
        {8192, 8, 0, 0, 32, "PVRTC texture size 8192x8 is outside 1..4096"},
        {12, 8, 0, 0, 48, "PVRTC texture size 12x8 is not a power of two"},
        {8, 24, 0, 1, 96, "PVRTC texture size 8x24 is not a power of two"},
        {8, 8, 0, 0, 31, "PVRTC data of 31 bytes is too short for 8x8 level 0"},
        {16, 16, 0, 5, 63, "PVRTC data of 63 bytes is too short for 16x16 level 0"},
        {64, 64, 2, 0, 2048, "PVRTC data of 2048 bytes is too short for 64x64 level 2"},
        {64, 64, 2000000000, 0, 4096,
         "PVRTC data of 4096 bytes is too short for 64x64 level 2000000000"},
    };
    for (const auto& c : cases) {
        testsupport::ReportRecorder rec;
        const std::vector<uint8_t> data = testsupport::RandomBytes(c.bytes, 1);
        // Zero or negative sides, or a width over 4096, cannot form a width*height*4 buffer, so
        // those cases pass a 16-byte sentinel buffer.
        const bool sidesInRange = c.width >= 1 && c.height >= 1 && c.width <= 4096;
        std::vector<uint8_t> out(sidesInRange ? size_t(c.width) * c.height * 4 : 16, 0xAB);
        EXPECT_EQ(PVRTCDecompressChecked(out.data(), data.data(), data.size(), c.width, c.height,
                                         c.level, c.mode),
                  0);
        ASSERT_EQ(rec.Count(), 1u) << c.message;
        EXPECT_EQ(rec.Last().title, "Halt occured");
        EXPECT_EQ(rec.Last().message, c.message);
        // A refusal with sides in range clears the whole output to 0. A refusal on the size check
        // leaves the sentinel 0xAB untouched.
        const uint8_t expected = sidesInRange ? 0 : 0xAB;
        for (uint8_t b : out) {
            ASSERT_EQ(b, expected) << c.message;
        }
    }

    testsupport::ReportRecorder rec;
    std::vector<uint8_t> out(8 * 8 * 4);
    // Null data with a claimed length of 32 is refused with one report.
    EXPECT_EQ(PVRTCDecompressChecked(out.data(), nullptr, 32, 8, 8, 0, 0), 0);
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(PVRTCDecompressChecked, DecodesDataThatIsLongEnough) {
    const struct {
        int width, height, level, mode;
        size_t bytes;
    } cases[] = {
        {8, 8, 0, 0, 32},      {1, 1, 0, 1, 32},     {16, 16, 0, 5, 64},  // mode 5 is 2 bpp
        {64, 64, 2, 0, 2560},  {64, 64, 3, 0, 2688}, {4096, 8, 0, 1, 8192},
        {32, 32, 40, 0, 1856},  // past 1 x 1 every level takes 32 bytes
    };
    // 32 bytes is 8*8 pixels at 4 bits each and is enough for 8x8 at mode 0, where 31 was refused
    // above. 2560 is enough for 64x64 at level 2, where 2048 was refused. The 1856 for 32x32 at
    // level 40 is 512 + 128 + 38 * 32.
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = testsupport::RandomBytes(c.bytes, 2);
        std::vector<uint8_t> checked(size_t(c.width) * c.height * 4);
        EXPECT_EQ(PVRTCDecompressChecked(checked.data(), data.data(), data.size(), c.width,
                                         c.height, c.level, c.mode),
                  1);
        // trusted starts at 0xAB while checked starts at 0, so equal results show that both
        // entries write every output byte.
        std::vector<uint8_t> trusted(checked.size(), 0xAB);
        EXPECT_EQ(PVRTCDecompress(trusted.data(), data.data(), c.width, c.height, c.level, c.mode),
                  1);
        EXPECT_EQ(checked, trusted) << c.width << "x" << c.height << " level " << c.level;
    }
}
