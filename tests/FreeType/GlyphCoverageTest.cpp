// FreeType bitmaps to coloured pixels: padded and bottom-up rows, 1-bit and 2-bit
// strikes.
#include <gtest/gtest.h>

#include <vector>

#include "FreeType/FreeTypeLibrary.h"
#include "FreeType/GlyphCoverage.h"
#include "RasterUtil.h"

using rastertest::At;

namespace {

FT_Bitmap Bitmap(unsigned width, unsigned rows, int pitch, unsigned char mode,
                 std::vector<uint8_t>& bytes, unsigned short grays = 256) {
    FT_Bitmap b{};
    b.width = width;
    b.rows = rows;
    b.pitch = pitch;
    b.pixel_mode = mode;
    b.num_grays = grays;
    b.buffer = bytes.data();
    return b;
}

std::vector<int> Alphas(const std::vector<uint32_t>& px) {
    std::vector<int> a;
    for (uint32_t p : px) {
        a.push_back(rastertest::Unpack(p).alpha);
    }
    return a;
}

}  // namespace

TEST(GlyphCoverage, GreyRowsFollowThePitch) {
    const Color color(10, 20, 30, 255);
    // Two rows of three, each row padded to four bytes.
    std::vector<uint8_t> bytes = {1, 2, 3, 99, 4, 5, 6, 99};
    std::vector<uint32_t> out(6);
    ASSERT_TRUE(
        freetype::CopyCoverage(Bitmap(3, 2, 4, FT_PIXEL_MODE_GRAY, bytes), color, out.data()));
    EXPECT_EQ(Alphas(out), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(At(out.data(), 3, 2, 1), Color(10, 20, 30, 6));

    // A negative pitch keeps the bottom row first in memory.
    ASSERT_TRUE(
        freetype::CopyCoverage(Bitmap(3, 2, -4, FT_PIXEL_MODE_GRAY, bytes), color, out.data()));
    EXPECT_EQ(Alphas(out), (std::vector<int>{4, 5, 6, 1, 2, 3}));

    // The colour's alpha scales the coverage.
    bytes = {255, 128};
    std::vector<uint32_t> two(2);
    freetype::CopyCoverage(Bitmap(2, 1, 2, FT_PIXEL_MODE_GRAY, bytes), Color(1, 1, 1, 128),
                           two.data());
    EXPECT_EQ(Alphas(two), (std::vector<int>{128, 64}));
}

TEST(GlyphCoverage, MonoAndTwoBitStrikes) {
    // Ten pixels a row: two bytes, MSB first; the second row bottom-up via the pitch.
    std::vector<uint8_t> bytes = {0xA0, 0x40, 0xFF, 0xC0};
    std::vector<uint32_t> out(20);
    ASSERT_TRUE(
        freetype::CopyCoverage(Bitmap(10, 2, 2, FT_PIXEL_MODE_MONO, bytes), Color(), out.data()));
    EXPECT_EQ(Alphas(out), (std::vector<int>{255, 0,   255, 0,   0,   0,   0,   0,   0,   255,  //
                                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));

    freetype::InitFreeTypeLibrary();
    // Four 2-bit pixels in one byte: levels 0..3 become 0..255.
    bytes = {0x1B};
    std::vector<uint32_t> grey(4);
    ASSERT_TRUE(freetype::CopyCoverage(Bitmap(4, 1, 1, FT_PIXEL_MODE_GRAY2, bytes, 4), Color(),
                                       grey.data()));
    EXPECT_EQ(Alphas(grey), (std::vector<int>{0, 85, 170, 255}));

    // Unknown formats and missing pixels are refused.
    EXPECT_FALSE(
        freetype::CopyCoverage(Bitmap(4, 1, 1, FT_PIXEL_MODE_NONE, bytes), Color(), grey.data()));
    FT_Bitmap none = Bitmap(4, 1, 1, FT_PIXEL_MODE_GRAY, bytes);
    none.buffer = nullptr;
    EXPECT_FALSE(freetype::CopyCoverage(none, Color(), grey.data()));
}
