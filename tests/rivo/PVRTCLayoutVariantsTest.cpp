// The decoder's own layouts: the variant flag (hard neighbourhoods, exact punch-through,
// odd alpha) and the one- and two-channel layouts. Vectors computed by hand.
#include <gtest/gtest.h>

#include "PVRTCTestData.h"

using namespace pvrtctest;

namespace {

Pixel PixelOf(const std::vector<Pixel>& pixels, int width, int x, int y) {
    return pixels[size_t(y) * width + x];
}

}  // namespace

TEST(PVRTCVariant, PunchThroughClearsTheColourAndOpaqueFlagsComeFromBit31) {
    // Bit 31 makes both colours opaque: A red 31, B blue 31; mode bit set, bit 15
    // (the hard flag) clear. Row values 0, 1, 2, 3.
    const auto pixels = DecodeGeneral(UniformBlocks(4, 0xE4E4E4E4u, 0x801F7C01u), 1, 4, 4, 8, 8);
    EXPECT_EQ(PixelOf(pixels, 8, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(pixels, 8, 1, 0), (Pixel{127, 0, 127, 255}));
    EXPECT_EQ(PixelOf(pixels, 8, 2, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(pixels, 8, 3, 5), (Pixel{0, 0, 255, 255}));
}

TEST(PVRTCVariant, TranslucentColourBHasOddAlpha) {
    // Colour B translucent with alpha field 3: alpha 7 with the flag, 6 without.
    const auto data = UniformBlocks(4, 0xFFFFFFFFu, 0x30000000u);
    EXPECT_EQ(DecodeGeneral(data, 1, 4, 4, 8, 8)[0], (Pixel{0, 0, 0, 119}));
    EXPECT_EQ(DecodeGeneral(data, 0, 4, 4, 8, 8)[0], (Pixel{0, 0, 0, 102}));
}

namespace {

// 8 x 8 at 4 bpp, every block hard with the mode bit `modeBit`; block k = bx + 2 by
// has colour A red 4 + k and colour B green 8 + k (both opaque through bit 31).
std::vector<uint8_t> HardBlocks(uint32_t modulation, uint32_t modeBit) {
    std::vector<uint8_t> data(32);
    const int blockAtTwiddledIndex[4] = {0, 2, 1, 3};  // k of (0,0), (0,1), (1,0), (1,1)
    for (int i = 0; i < 4; ++i) {
        const uint32_t k = blockAtTwiddledIndex[i];
        SetBlock(data, i, modulation,
                 0x80000000u | ((8 + k) << 21) | 0x8000u | ((4 + k) << 10) | modeBit);
    }
    return data;
}

}  // namespace

TEST(PVRTCVariant, HardNeighbourhoodTakesBlockColoursByPlace) {
    // Widened: red 4..7 -> 33, 41, 49, 57; green 8..11 -> 66, 74, 82, 90.
    const auto value3 = DecodeGeneral(HardBlocks(0xFFFFFFFFu, 1), 1, 4, 4, 8, 8);
    EXPECT_EQ(PixelOf(value3, 8, 3, 3), (Pixel{0, 82, 0, 255}));  // 7: B of R = k 2
    EXPECT_EQ(PixelOf(value3, 8, 1, 0), (Pixel{0, 82, 0, 255}));  // 5: B of Q = k 2
    EXPECT_EQ(PixelOf(value3, 8, 0, 1), (Pixel{0, 74, 0, 255}));  // 7: B of R = k 1
    EXPECT_EQ(PixelOf(value3, 8, 2, 2), (Pixel{0, 66, 0, 255}));  // centre: weight 8

    const auto value2 = DecodeGeneral(HardBlocks(0xAAAAAAAAu, 1), 1, 4, 4, 8, 8);
    EXPECT_EQ(PixelOf(value2, 8, 3, 3), (Pixel{41, 0, 0, 255}));  // 4: A of Q = k 1
    EXPECT_EQ(PixelOf(value2, 8, 1, 0), (Pixel{49, 0, 0, 255}));  // 4: A of Q = k 2
    EXPECT_EQ(PixelOf(value2, 8, 0, 1), (Pixel{41, 0, 0, 255}));  // 6: A of R = k 1
    // The centre blends by the standard weight 5, without punch-through.
    EXPECT_EQ(PixelOf(value2, 8, 2, 2), (Pixel{12, 41, 0, 255}));

    // Mode bit clear: every pixel blends its own block's colours.
    const auto blended = DecodeGeneral(HardBlocks(0xAAAAAAAAu, 0), 1, 4, 4, 8, 8);
    EXPECT_EQ(PixelOf(blended, 8, 3, 3), (Pixel{12, 41, 0, 255}));

    // Without the variant flag bit 15 is colour A's opaque flag and nothing is hard.
    const auto soft = DecodeGeneral(HardBlocks(0xFFFFFFFFu, 0), 0, 4, 4, 8, 8);
    EXPECT_EQ(PixelOf(soft, 8, 2, 2), (Pixel{0, 66, 0, 255}));
    EXPECT_EQ(PixelOf(soft, 8, 0, 0), (Pixel{0, 78, 0, 255}));
}

TEST(PVRTCChannels, OneChannelFourBpp) {
    // Channel 0: A 10 (82), B 20 (165). Extra bits (colour bits 1-14, 16-17) give
    // each pixel's third value bit.
    const struct {
        uint32_t modulation;
        uint32_t colour;
        Pixel expected;
    } cases[] = {
        {0x55555555u, 0xA2800000u, {113, 0, 0, 255}},    // value 1, weight 3
        {0x55555555u, 0xA2837FFEu, {102, 0, 0, 255}},    // value 5, weight 2
        {0x55555555u, 0xA2837FFFu, {144, 0, 0, 255}},    // mode 1, value 5, weight 6
        {0xAAAAAAAAu, 0xA2800001u, {0, 0, 0, 255}},      // mode 1, value 2: code 1
        {0xAAAAAAAAu, 0xA2837FFFu, {128, 128, 0, 255}},  // value 6: code 2
        {0xFFFFFFFFu, 0xA2837FFFu, {255, 255, 0, 255}},  // value 7: code 3
    };
    for (const auto& c : cases) {
        const auto pixels = DecodeGeneral(UniformBlocks(4, c.modulation, c.colour), 0, 1, 4, 8, 8);
        EXPECT_EQ(pixels[9], c.expected) << std::hex << c.modulation << " " << c.colour;
    }
}

TEST(PVRTCChannels, TwoChannelsFourBpp) {
    // A (5, 2) in 3 bits -> 22, 9; B (9, 14) in 4 bits -> 19, 29.
    const uint32_t colour = 0xE9540000u;
    EXPECT_EQ(DecodeGeneral(UniformBlocks(4, 0, colour), 0, 2, 4, 8, 8)[0],
              (Pixel{181, 74, 0, 255}));
    EXPECT_EQ(DecodeGeneral(UniformBlocks(4, 0xFFFFFFFFu, colour), 0, 2, 4, 8, 8)[0],
              (Pixel{156, 239, 0, 255}));
}

TEST(PVRTCChannels, TwoChannelsTwoBppDirectGroups) {
    // Group 0 code 21: pair (1, 3), top-right and bottom-right take 3. Group 5
    // (x 2-3, rows 2-3) code 56 from the extra bits: all four value 7.
    const auto pixels = DecodeGeneral(UniformBlocks(4, 0x15u, 0xE954001Cu), 0, 2, 2, 16, 8);
    const Pixel a{181, 74, 0, 255};
    const Pixel one{171, 135, 0, 255};
    const Pixel three{156, 239, 0, 255};
    const Pixel seven{159, 218, 0, 255};
    EXPECT_EQ(PixelOf(pixels, 16, 0, 0), one);
    EXPECT_EQ(PixelOf(pixels, 16, 1, 0), three);
    EXPECT_EQ(PixelOf(pixels, 16, 0, 1), one);
    EXPECT_EQ(PixelOf(pixels, 16, 1, 1), three);
    EXPECT_EQ(PixelOf(pixels, 16, 2, 0), a);
    EXPECT_EQ(PixelOf(pixels, 16, 2, 2), seven);
    EXPECT_EQ(PixelOf(pixels, 16, 3, 3), seven);
    EXPECT_EQ(PixelOf(pixels, 16, 4, 2), a);
    EXPECT_EQ(PixelOf(pixels, 16, 11, 7), seven);
}

TEST(PVRTCChannels, OneChannelTwoBppInterpolatedTakesKindsFromExtraBits) {
    // Rows 0 and 2 value 3, rows 1 and 3 value 0; extra bit 1 makes pixel (3,0)
    // average above and below, the other odd pixels average left and right.
    const auto pixels = DecodeGeneral(UniformBlocks(4, 0x00FF00FFu, 0xA2800005u), 0, 1, 2, 16, 8);
    EXPECT_EQ(PixelOf(pixels, 16, 0, 0), (Pixel{165, 0, 0, 255}));
    EXPECT_EQ(PixelOf(pixels, 16, 1, 0), (Pixel{165, 0, 0, 255}));
    EXPECT_EQ(PixelOf(pixels, 16, 3, 0), (Pixel{82, 0, 0, 255}));
    EXPECT_EQ(PixelOf(pixels, 16, 0, 1), (Pixel{82, 0, 0, 255}));
}
