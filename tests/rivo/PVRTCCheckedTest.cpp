// The checked entry for untrusted data, and decoding on several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "PVRTCTestData.h"
#include "Support/ReportRecorder.h"

using namespace pvrtctest;

namespace {

// A Mersenne Twister seeded with seed gives each byte from the low eight bits of one draw, so the
// same seed always yields the same bytes.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

}  // namespace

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
        const std::vector<uint8_t> data = RandomBytes(c.bytes, 1);
        const bool sidesInRange = c.width >= 1 && c.height >= 1 && c.width <= 4096;
        // Usable sides get a width*height*4 buffer that the refusal must clear to zero; for
        // example 12x8 gives 384 zero bytes. A zero, negative or oversized width gets only 16
        // bytes, and their 0xAB fill must stay untouched.
        std::vector<uint8_t> out(sidesInRange ? size_t(c.width) * c.height * 4 : 16, 0xAB);
        EXPECT_EQ(PVRTCDecompressChecked(out.data(), data.data(), data.size(), c.width, c.height,
                                         c.level, c.mode),
                  0);
        // Each refused call raises exactly one report; ASSERT ends the test at the first case that
        // breaks this.
        ASSERT_EQ(rec.Count(), 1u) << c.message;
        EXPECT_EQ(rec.Last().title, "Halt occured");
        EXPECT_EQ(rec.Last().message, c.message);
        const uint8_t expected = sidesInRange ? 0 : 0xAB;
        for (uint8_t b : out) {
            ASSERT_EQ(b, expected) << c.message;
        }
    }

    // Data of the right length for 8x8 level 0 is refused too when it sits behind a null pointer.
    testsupport::ReportRecorder rec;
    std::vector<uint8_t> out(8 * 8 * 4);
    EXPECT_EQ(PVRTCDecompressChecked(out.data(), nullptr, 32, 8, 8, 0, 0), 0);
    EXPECT_EQ(rec.Count(), 1u);
}

// The byte counts are the least the checked entry accepts. Level 2 of 64x64 at 4 bpp reads the
// 32x32 picture stored after the 2048-byte top one, so it needs 2048 + 512 = 2560 bytes; level 3
// adds 128 for 16x16, giving 2688.
TEST(PVRTCDecompressChecked, DecodesDataThatIsLongEnough) {
    const struct {
        int width, height, level, mode;
        size_t bytes;
    } cases[] = {
        {8, 8, 0, 0, 32},      {1, 1, 0, 1, 32},     {16, 16, 0, 5, 64},  // mode 5 is 2 bpp
        {64, 64, 2, 0, 2560},  {64, 64, 3, 0, 2688}, {4096, 8, 0, 1, 8192},
        {32, 32, 40, 0, 1856},  // past 1 x 1 every level takes 32 bytes
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = RandomBytes(c.bytes, 2);
        std::vector<uint8_t> checked(size_t(c.width) * c.height * 4);
        EXPECT_EQ(PVRTCDecompressChecked(checked.data(), data.data(), data.size(), c.width,
                                         c.height, c.level, c.mode),
                  1);
        EXPECT_EQ(checked, Decode(data, c.width, c.height, c.level, c.mode))
            << c.width << "x" << c.height << " level " << c.level;
    }
}

TEST(PVRTCDecompress, EveryLayoutStaysInsideItsData) {
    // Random blocks in exactly the padded block count: any read past the data would
    // be caught by the address sanitizer.
    const int sizes[][2] = {{1, 1}, {2, 4}, {8, 8}, {16, 64}, {64, 16}, {32, 32}};
    for (const auto& s : sizes) {
        for (int bpp : {4, 2}) {
            // Width in blocks rounds up to 4 pixels per block at 4 bpp or 8 at 2 bpp, with at
            // least 2 blocks. A 2x4 picture at 2 bpp gives (2 + 7) / 8 = 1, raised to 2, so 2 x 2
            // blocks of 8 bytes make 32 bytes.
            const int across = std::max((s[0] + (bpp == 4 ? 3 : 7)) / (bpp == 4 ? 4 : 8), 2);
            const int down = std::max((s[1] + 3) / 4, 2);
            const std::vector<uint8_t> data = RandomBytes(size_t(across) * down * 8, 3);
            // Only the pixel count is checked below, because the reads themselves are what is
            // under test.
            for (int channels : {4, 2, 1}) {
                for (int variant : {0, 1}) {
                    for (int wrap : {0, 1}) {
                        const auto pixels =
                            DecodeGeneral(data, variant, channels, bpp, s[0], s[1], wrap);
                        EXPECT_EQ(pixels.size(), size_t(s[0]) * s[1]);
                    }
                }
            }
        }
    }
}

TEST(PVRTCDecompress, ThreadsDecodeIndependently) {
    const int side = 256;
    std::vector<std::vector<uint8_t>> data;
    std::vector<std::vector<uint8_t>> expected;
    // Each picture gets its own seed and alternates 4 bpp and 2 bpp, and its expected pixels are
    // decoded here before any thread starts.
    for (int i = 0; i < 8; ++i) {
        const int mode = i % 2;
        data.push_back(RandomBytes(size_t(PVRTCDataSize(side, side, 0, mode)), 10 + i));
        expected.push_back(Decode(data.back(), side, side, 0, mode));
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread owns its output buffer and only its own mismatches slot; data and expected
        // are only read.
        threads.emplace_back([&, i] {
            std::vector<uint8_t> out(size_t(side) * side * 4);
            for (int round = 0; round < 4; ++round) {
                PVRTCDecompress(out.data(), data[i].data(), side, side, 0, i % 2);
                // A round whose output differs from the serial decode adds one.
                mismatches[i] += out != expected[i];
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mismatches[i], 0) << "thread " << i;
    }
}
