/*
 * Checks the plain helpers for strings, bits, rounding and nested arrays. Strings that come back
 * in malloc'd memory go through Take, which copies and frees them. Bit and rounding functions are
 * checked case by case at zero, one and 2^31. Each nested-array allocation is freed with the
 * matching FreeArray call and its outer sizes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rivo/CodecUtil.h"

namespace {

// Takes a malloc'd string and frees it.
std::string Take(char* text) {
    // A null result becomes "(null)", so a failing call shows as a readable mismatch instead of
    // building a std::string from a null pointer.
    std::string copy = text != nullptr ? text : "(null)";
    std::free(text);
    return copy;
}

}  // namespace

TEST(CodecUtil, Strings) {
    EXPECT_EQ(Take(StringDuplicate("abc")), "abc");
    // Null in gives null out, and there is nothing to free, so Take is not used.
    EXPECT_EQ(StringDuplicate(nullptr), nullptr);
    EXPECT_EQ(Take(StringTrimCopy("--x-y--", "-")), "x-y");
    EXPECT_EQ(Take(StringTrimCopy("----", "-")), "");
    // An empty trim set removes nothing.
    EXPECT_EQ(Take(StringTrimCopy("ab", "")), "ab");

    // Trimming writes into the buffer, so it must be a writable array, not a string literal.
    char padded[] = " \t name value \r\n";
    EXPECT_STREQ(StringTrimInPlace(padded), "name value");
    char blank[] = "   ";
    EXPECT_STREQ(StringTrimInPlace(blank), "");

    EXPECT_EQ(StringCompareNoCase("Texture.BMP", "texture.bmp"), 0);
    EXPECT_LT(StringCompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(StringCompareNoCase("abcd", "ABC"), 0);

    EXPECT_EQ(Take(StringFormat("%s %dx%d", "level", 64, 32)), "level 64x32");
    const std::string longText(5000, 'q');
    // A 5000-character result checks that long output comes back whole.
    EXPECT_EQ(Take(StringFormat("%s!", longText.c_str())), longText + "!");

    EXPECT_EQ(StringAllInSet("0123", "0123456789"), 1);
    EXPECT_EQ(StringAllInSet("12a", "0123456789"), 0);
    // An empty string counts as all in the set.
    EXPECT_EQ(StringAllInSet("", "x"), 1);
}

TEST(CodecUtil, BitsAndRounding) {
    EXPECT_EQ(ReverseBits32(0x00000001u), 0x80000000u);
    EXPECT_EQ(ReverseBits32(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(ReverseBits32(ReverseBits32(0xDEADBEEFu)), 0xDEADBEEFu);

    const struct {
        uint32_t value;
        int power, bits;
        uint32_t next;
    } cases[] = {
        {0, 0, 0, 1},
        {1, 1, 1, 1},
        {2, 1, 2, 2},
        {5, 0, 3, 8},
        {8, 1, 4, 8},
        {9, 0, 4, 16},
        {4096, 1, 13, 4096},
        {0x80000000u, 1, 32, 0x80000000u},
        {0x80000001u, 0, 32, 0},  // none fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(IsPowerOfTwo(c.value), c.power);
        EXPECT_EQ(BitsNeeded(c.value), c.bits);
        EXPECT_EQ(NextPowerOfTwo(c.value), c.next);
    }

    EXPECT_EQ(RoundHalfAwayFromZero(2.5), 3.0);
    EXPECT_EQ(RoundHalfAwayFromZero(-2.5), -3.0);
    EXPECT_EQ(RoundHalfAwayFromZero(2.49), 2.0);
    // -0.0 compares equal to 0.0, so this does not check the sign of zero.
    EXPECT_EQ(RoundHalfAwayFromZero(-0.4), -0.0);
}

TEST(CodecUtil, ArraysOfArrays) {
    const int seven = 7;
    int** grid = AllocArray2D<int>(3, 4, &seven);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid[2][3], 7);
    grid[1][2] = 1;
    FreeArray2D(grid, 3);

    double** zeros = AllocArray2D<double>(2, 2);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros[1][1], 0.0);
    FreeArray2D(zeros, 2);

    const float half = 0.5f;
    float*** cube = AllocArray3D<float>(2, 3, 4, &half);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube[1][2][3], 0.5f);
    FreeArray3D(cube, 2, 3);

    // A zero or negative size gives null.
    EXPECT_EQ(AllocArray2D<int>(0, 4), nullptr);
    EXPECT_EQ(AllocArray3D<int>(1, 1, -1), nullptr);
}
