// Decoding of the published layout, with vectors computed by hand from the format's
// arithmetic (bilinear mix scaled by 4 x block width, widening v + (v >> 5) or
// v + (v >> 4), blend (A * 8 + (B - A) * w) >> 3).
#include <gtest/gtest.h>

#include "PVRTCTestData.h"

using namespace pvrtctest;

namespace {

// Colour A opaque red 31, colour B opaque blue 31, mode bit clear / set.
const uint32_t kRedBlue = 0x801FFC00u;
const uint32_t kRedBluePunch = 0x801FFC01u;

void ExpectAll(const std::vector<uint8_t>& rgba, int width, int height, const Pixel& expected) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(At(rgba, width, x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

}  // namespace

TEST(PVRTCDecompress, UniformBlocksFourBpp) {
    // Every modulation value 1 (weight 3) between red and blue.
    ExpectAll(Decode(UniformBlocks(4, 0x55555555u, kRedBlue), 8, 8, 0, 0), 8, 8, {159, 0, 95, 255});
    // Colour word 0: colour B is translucent black with alpha 0; value 3 picks B.
    ExpectAll(Decode(UniformBlocks(4, 0xFFFFFFFFu, 0), 8, 8, 0, 0), 8, 8, {0, 0, 0, 0});
}

TEST(PVRTCDecompress, TranslucentColoursWidenTheirFields) {
    // A: alpha 5, red 9, green 3 (4 bits), blue 6 (3 bits) -> 10, 19, 6, 27.
    // B: alpha 3, red 12, green 7, blue 10 (4 bits each) -> 6, 25, 14, 21.
    const uint32_t colour = 0x3C7A593Cu;
    const struct {
        uint32_t modulation;
        Pixel expected;
    } cases[] = {
        {0x00000000u, {156, 49, 222, 170}},   // colour A
        {0xFFFFFFFFu, {206, 115, 173, 102}},  // colour B
        {0xAAAAAAAAu, {187, 90, 191, 127}},   // weight 5
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode <= 1; ++mode) {
            // Mode bit 0 at 2 bpp is the direct mode: values 0 and 3 only.
            if (mode == 1 && c.modulation == 0xAAAAAAAAu) {
                continue;
            }
            ExpectAll(Decode(UniformBlocks(4, c.modulation, colour), 8 << mode, 8, 0, mode),
                      8 << mode, 8, c.expected);
        }
    }
}

TEST(PVRTCDecompress, ModeBitSelectsWeightsAndPunchThrough) {
    // 0xE4 per row: pixel x of every block has the value x mod 4.
    const Pixel standard[4] = {
        {255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}};
    const Pixel punch[4] = {
        {255, 0, 0, 255}, {127, 0, 127, 255}, {127, 0, 127, 0}, {0, 0, 255, 255}};
    const auto plain = Decode(UniformBlocks(4, 0xE4E4E4E4u, kRedBlue), 8, 8, 0, 0);
    const auto punched = Decode(UniformBlocks(4, 0xE4E4E4E4u, kRedBluePunch), 8, 8, 0, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(At(plain, 8, x, y), standard[x % 4]) << x << "," << y;
            EXPECT_EQ(At(punched, 8, x, y), punch[x % 4]) << x << "," << y;
        }
    }
}

TEST(PVRTCDecompress, BilinearMixAcrossFourBlocks) {
    // 8 x 8 at 4 bpp, colour A opaque with red 8, 16, 0, 31 in blocks (0,0), (1,0),
    // (0,1), (1,1); modulation 0 shows colour A. Twiddled order of 2 x 2 blocks:
    // (0,0), (0,1), (1,0), (1,1).
    std::vector<uint8_t> data(32);
    const int redByTwiddledIndex[4] = {8, 0, 16, 31};
    for (int i = 0; i < 4; ++i) {
        SetBlock(data, i, 0, 0x8000u | uint32_t(redByTwiddledIndex[i]) << 10);
    }
    const auto rgba = Decode(data, 8, 8, 0, 0);
    EXPECT_EQ(At(rgba, 8, 0, 0), (Pixel{113, 0, 0, 255}));  // wraps to both far blocks
    EXPECT_EQ(At(rgba, 8, 3, 1), (Pixel{77, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 8, 2, 2), (Pixel{66, 0, 0, 255}));  // block centre: red 8 alone
    EXPECT_EQ(At(rgba, 8, 5, 6), (Pixel{191, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 8, 7, 7), (Pixel{172, 0, 0, 255}));

    // Without wrapping the last pixel stays inside block (1,1).
    const auto clamped = DecodeGeneral(data, 0, 4, 4, 8, 8, /*wrap=*/0);
    EXPECT_EQ(clamped[7 * 8 + 7], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(clamped[2 * 8 + 2], (Pixel{66, 0, 0, 255}));
}

TEST(PVRTCDecompress, BilinearAlphaTwoBpp) {
    // 16 x 8 at 2 bpp, colour A translucent with alpha fields 1, 7, 3, 0 in blocks
    // (0,0), (1,0), (0,1), (1,1) (alpha 2, 14, 6, 0); direct modulation 0.
    std::vector<uint8_t> data(32);
    const uint32_t alphaByTwiddledIndex[4] = {1, 3, 7, 0};
    for (int i = 0; i < 4; ++i) {
        SetBlock(data, i, 0, alphaByTwiddledIndex[i] << 12);
    }
    const auto rgba = Decode(data, 16, 8, 0, 1);
    EXPECT_EQ(At(rgba, 16, 0, 0), (Pixel{0, 0, 0, 93}));
    EXPECT_EQ(At(rgba, 16, 9, 3), (Pixel{0, 0, 0, 130}));
}

TEST(PVRTCDecompress, TwoBppDirectModeTakesOneBitPerPixel) {
    // Bits 0 (pixel 0,0) and 31 (pixel 7,3) set: value 3, colour B; the rest A.
    const auto rgba = Decode(UniformBlocks(4, 0x80000001u, kRedBlue), 16, 8, 0, 1);
    const Pixel red{255, 0, 0, 255};
    const Pixel blue{0, 0, 255, 255};
    EXPECT_EQ(At(rgba, 16, 0, 0), blue);
    EXPECT_EQ(At(rgba, 16, 8, 4), blue);
    EXPECT_EQ(At(rgba, 16, 7, 3), blue);
    EXPECT_EQ(At(rgba, 16, 1, 0), red);
    EXPECT_EQ(At(rgba, 16, 6, 3), red);
    EXPECT_EQ(At(rgba, 16, 0, 1), red);
}

TEST(PVRTCDecompress, TwoBppInterpolatedModesAverageNeighbours) {
    // Rows 0 and 2 carry value 3 (weight 8), rows 1 and 3 value 0; the pixels with
    // x + y odd average their neighbours: in row 0 left and right are 8, above and
    // below 0; in row 1 the other way round.
    const Pixel red{255, 0, 0, 255};
    const Pixel half{127, 0, 127, 255};
    const Pixel blue{0, 0, 255, 255};
    const struct {
        uint32_t modulation;
        Pixel oddInRow0;  // (1,0)
        Pixel oddInRow1;  // (0,1)
    } cases[] = {
        {0x00FF00FEu, half, half},  // bit 0 clear: four neighbours, (8+8+0+0+2)/4 = 4
        {0x00EF00FFu, blue, red},   // bit 0 set, bit 20 clear: left and right
        {0x00FF00FFu, red, blue},   // bits 0 and 20 set: above and below
    };
    for (const auto& c : cases) {
        const auto rgba = Decode(UniformBlocks(4, c.modulation, kRedBluePunch), 16, 8, 0, 1);
        EXPECT_EQ(At(rgba, 16, 0, 0), blue) << std::hex << c.modulation;
        EXPECT_EQ(At(rgba, 16, 1, 1), red) << std::hex << c.modulation;
        EXPECT_EQ(At(rgba, 16, 4, 2), blue) << std::hex << c.modulation;
        EXPECT_EQ(At(rgba, 16, 1, 0), c.oddInRow0) << std::hex << c.modulation;
        EXPECT_EQ(At(rgba, 16, 0, 1), c.oddInRow1) << std::hex << c.modulation;
        EXPECT_EQ(At(rgba, 16, 9, 4), c.oddInRow0) << std::hex << c.modulation;
    }
}

TEST(PVRTCDecompress, TwoBppAdjustedBitsReadZeroOrThree) {
    // Bit 0 takes bit 1: bits 0-1 = 01 make pixel (0,0) read 0.
    auto rgba = Decode(UniformBlocks(4, 0x00FF00FDu, kRedBluePunch), 16, 8, 0, 1);
    EXPECT_EQ(At(rgba, 16, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 16, 2, 0), (Pixel{0, 0, 255, 255}));
    // Bit 20 set but bit 21 clear: pixel (4,2) reads 0, and the kind stays
    // "above and below" since it comes from bit 20 as stored.
    rgba = Decode(UniformBlocks(4, 0x00DF00FFu, kRedBluePunch), 16, 8, 0, 1);
    EXPECT_EQ(At(rgba, 16, 4, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(rgba, 16, 2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(rgba, 16, 0, 1), (Pixel{0, 0, 255, 255}));
    // Bit 21 set: pixel (4,2) reads 3 whatever bit 20 held.
    rgba = Decode(UniformBlocks(4, 0x00EF00FFu, kRedBluePunch), 16, 8, 0, 1);
    EXPECT_EQ(At(rgba, 16, 4, 2), (Pixel{0, 0, 255, 255}));
}

TEST(PVRTCDecompress, NarrowTwoBppTextureReadsTwoBlocksAcross) {
    // Width 8 is one block, padded to two: column 0 red, column 1 green; the wrap is
    // taken over the 8 pixels, so the picture blends the two blocks.
    std::vector<uint8_t> data(32);
    SetBlock(data, 0, 0, 0xFC00u);  // (0,0) red
    SetBlock(data, 1, 0, 0xFC00u);  // (0,1) red
    SetBlock(data, 2, 0, 0x83E0u);  // (1,0) green
    SetBlock(data, 3, 0, 0x83E0u);  // (1,1) green
    const auto rgba = Decode(data, 8, 8, 0, 1);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(At(rgba, 8, 0, y), (Pixel{127, 127, 0, 255}));
        EXPECT_EQ(At(rgba, 8, 3, y), (Pixel{31, 223, 0, 255}));
        EXPECT_EQ(At(rgba, 8, 4, y), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(At(rgba, 8, 7, y), (Pixel{159, 95, 0, 255}));
    }
}

TEST(PVRTCDecompress, TwiddledIndexTable) {
    const struct {
        uint32_t bx, by, across, down, index;
    } cases[] = {
        {0, 0, 2, 2, 0},    {0, 1, 2, 2, 1},  {1, 0, 2, 2, 2},   {1, 1, 2, 2, 3},
        {2, 1, 4, 4, 9},    {3, 3, 4, 4, 15}, {3, 5, 4, 16, 27}, {0, 15, 4, 16, 53},
        {3, 15, 4, 16, 63}, {1, 4, 4, 8, 18}, {3, 7, 4, 8, 31},  {5, 1, 8, 2, 11},
        {7, 1, 8, 2, 15},   {6, 0, 8, 2, 12}, {0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PVRTCTwiddledIndex(c.bx, c.by, c.across, c.down), c.index)
            << c.bx << "," << c.by << " of " << c.across << "x" << c.down;
    }
}

TEST(PVRTCDecompress, NonSquareTextureFindsBlocksInTwiddledOrLinearOrder) {
    // 16 x 64 at 4 bpp: 4 x 16 blocks. Marked blocks at hand-computed twiddled
    // indices; each block's centre pixel (4bx + 2, 4by + 2) shows its own colour A.
    const uint32_t grey = 0x8000u | (4u << 10) | (4u << 5);
    const uint32_t marker = 0x8000u | (31u << 10);
    std::vector<uint8_t> data = UniformBlocks(64, 0, grey);
    const int marked[][3] = {{27, 3, 5}, {53, 0, 15}, {4, 0, 2}, {16, 0, 4}};
    for (const auto& m : marked) {
        SetBlock(data, m[0], 0, marker);
    }
    const auto twiddled = DecodeGeneral(data, 0, 4, 4, 16, 64);
    for (const auto& m : marked) {
        EXPECT_EQ(twiddled[(4 * m[2] + 2) * 16 + 4 * m[1] + 2], (Pixel{255, 0, 0, 255}))
            << "index " << m[0];
    }
    EXPECT_EQ(twiddled[(4 * 0 + 2) * 16 + 4 * 1 + 2], (Pixel{33, 33, 0, 255}));

    // Row by row, index 27 is block (3, 6).
    const auto linear = DecodeGeneral(data, 0, 4, 4, 16, 64, 1, /*linear=*/1);
    EXPECT_EQ(linear[(4 * 6 + 2) * 16 + 4 * 3 + 2], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(linear[(4 * 5 + 2) * 16 + 4 * 3 + 2], (Pixel{33, 33, 0, 255}));
}

TEST(PVRTCDecompress, LevelsAreFoundAndCentred) {
    // 64 x 64 at 4 bpp: level 0 takes 2048 bytes (value 1 everywhere), level 1 512
    // bytes (value 3 everywhere).
    std::vector<uint8_t> data = UniformBlocks(256, 0x55555555u, kRedBlue);
    const std::vector<uint8_t> second = UniformBlocks(64, 0xFFFFFFFFu, kRedBlue);
    data.insert(data.end(), second.begin(), second.end());

    const auto level0 = Decode(data, 64, 64, 0, 0);
    ExpectAll(level0, 64, 64, {159, 0, 95, 255});
    EXPECT_EQ(Decode(data, 64, 64, 1, 0), level0);

    const auto level2 = Decode(data, 64, 64, 2, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            const Pixel expected = inside ? Pixel{0, 0, 255, 255} : Pixel{0, 0, 0, 0};
            ASSERT_EQ(At(level2, 64, x, y), expected) << x << "," << y;
        }
    }
}

TEST(PVRTCDecompress, SizeMismatchLeavesBitmapUntouched) {
    const std::vector<uint8_t> data = UniformBlocks(16, 0, kRedBlue);
    Bitmap* bitmap = bitmap_create(8, 8, 1, nullptr);
    Decompress(data.data(), 1, 0, 4, 4, 16, 8, 1, 0, bitmap);
    Decompress(data.data(), 1, 0, 4, 4, 8, 16, 1, 0, bitmap);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            ASSERT_EQ(bitmap->pixels[x][y], kBitmapDefaultFill);
        }
    }
    Decompress(data.data(), 1, 0, 4, 4, 8, 8, 1, 0, bitmap);
    EXPECT_EQ(bitmap->pixels[3][3], 0xFFFF0000u);
    bitmap_free(bitmap);
}

TEST(PVRTCDecompress, OneBitPerPixelEndsTheProcess) {
    const std::vector<uint8_t> data = UniformBlocks(16, 0, kRedBlue);
    auto run = [&](int channels) {
        Bitmap* bitmap = bitmap_create(16, 16, 1, nullptr);
        Decompress(data.data(), 1, 0, channels, 1, 16, 16, 1, 0, bitmap);
        bitmap_free(bitmap);
    };
    EXPECT_EXIT(run(4), testing::ExitedWithCode(1),
                "EXITING! 1BPP UnpackMods not yet implemented!");
    EXPECT_EXIT(run(2), testing::ExitedWithCode(1),
                "EXITING! 1BPP UnpackExtendedMods not yet implemented!");
}

TEST(PVRTCDataSize, Table) {
    const struct {
        int width, height, allLevels, mode, bytes;
    } cases[] = {
        {1, 1, 0, 0, 32},           {1, 1, 0, 1, 32},
        {16, 16, 1, 0, 256},        {64, 16, 1, 1, 480},
        {8, 8, 0, 0, 32},           {16, 8, 0, 1, 32},
        {8, 8, 0, 1, 32},           {64, 64, 0, 0, 2048},
        {1024, 1024, 1, 1, 349632}, {4096, 4096, 0, 0, 8388608},
        {64, 64, 0, 2, 0},          {0, 0, 1, 0, 32},  // a zero side still ends
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PVRTCDataSize(c.width, c.height, c.allLevels, c.mode), c.bytes)
            << c.width << "x" << c.height << " all " << c.allLevels << " mode " << c.mode;
    }
}
