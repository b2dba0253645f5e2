/*
 * Tests a C-style bitmap API in which each call records its outcome in the bitmap's own error
 * field, and a success resets it to BITMAP_OK. Pixels are 32-bit words indexed pixels[x][y], with
 * alpha in the top byte, then red, green and blue. A bitmap created without alpha always stores
 * 0xFF in the top byte, whatever value it is given. Pixel reads and writes check 0 <= x < width
 * and 0 <= y < height, and an empty bitmap fails both its size query and its pixel calls.
 */
#include <gtest/gtest.h>

#include "rivo/Bitmap.h"

TEST(Bitmap, CreateFillsWithGivenOrDefaultPixel) {
    // A null fill pointer gives the default opaque magenta; the third argument 1 keeps the alpha
    // byte of stored values.
    Bitmap* plain = bitmap_create(3, 2, 1, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 3);
    EXPECT_EQ(plain->height, 2);
    EXPECT_EQ(plain->error, BITMAP_OK);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            // The first index runs over the width (3) and the second over the height (2).
            EXPECT_EQ(plain->pixels[x][y], 0xFFFF00FFu);  // opaque magenta
        }
    }
    bitmap_free(plain);

    const uint32_t fill = 0x40112233u;
    Bitmap* withAlpha = bitmap_create(2, 2, 1, &fill);
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(withAlpha->pixels[1][1], 0x40112233u);
    bitmap_free(withAlpha);

    // With alpha off, the fill 0x40112233 is stored as 0xFF112233: the colour bytes are kept and
    // only the top byte is forced.
    Bitmap* noAlpha = bitmap_create(2, 2, 0, &fill);
    ASSERT_NE(noAlpha, nullptr);
    EXPECT_EQ(noAlpha->pixels[0][1], 0xFF112233u);
    bitmap_free(noAlpha);
}

TEST(Bitmap, CreateRefusesSidesBelowOne) {
    // A side of zero or below on either axis gives null, and bitmap_free must then accept null.
    EXPECT_EQ(bitmap_create(0, 4, 1, nullptr), nullptr);
    EXPECT_EQ(bitmap_create(4, 0, 1, nullptr), nullptr);
    EXPECT_EQ(bitmap_create(-1, 4, 1, nullptr), nullptr);
    bitmap_free(nullptr);
}

TEST(Bitmap, GetSizeReportsMissingPixelsAndZeroWidth) {
    Bitmap* b = bitmap_create(5, 7, 1, nullptr);
    ASSERT_NE(b, nullptr);
    int w = 0;
    int h = 0;
    EXPECT_EQ(bitmap_get_size(b, &w, &h), 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(bitmap_get_size(b, nullptr, &h), 1);

    // Pixels with zero width counts as outside, not as missing pixels.
    b->width = 0;  // pixels but no width
    EXPECT_EQ(bitmap_get_size(b, &w, &h), 0);
    EXPECT_EQ(b->error, BITMAP_ERR_OUTSIDE);
    b->width = 5;

    uint32_t** pixels = b->pixels;
    b->pixels = nullptr;
    // The preset -1 shows that a failing size query leaves its outputs unwritten.
    w = -1;
    EXPECT_EQ(bitmap_get_size(b, &w, &h), 0);
    EXPECT_EQ(b->error, BITMAP_ERR_NO_PIXELS);
    EXPECT_EQ(w, -1);
    b->pixels = pixels;

    EXPECT_EQ(bitmap_get_size(b, &w, &h), 1);
    EXPECT_EQ(b->error, BITMAP_OK);
    bitmap_free(b);
}

TEST(Bitmap, SetPixelStoresBgraAndChecksBounds) {
    Bitmap* b = bitmap_create(4, 3, 1, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bitmap_set_pixel_rgba(b, 3, 2, 0x11, 0x22, 0x33, 0x44), 1);
    // The channels are packed as a, r, g, b from the top, so (0x11, 0x22, 0x33, 0x44) becomes
    // 0x44112233; (3, 2) is the last valid pixel of a 4 x 3 bitmap.
    EXPECT_EQ(b->pixels[3][2], 0x44112233u);
    EXPECT_EQ(b->error, BITMAP_OK);

    // Each point is one step past an edge on one axis, with x limited to 0..3 and y to 0..2.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}};
    for (const auto& p : outside) {
        EXPECT_EQ(bitmap_set_pixel_rgba(b, p[0], p[1], 1, 2, 3, 4), 0);
        EXPECT_EQ(b->error, BITMAP_ERR_OUTSIDE);
    }
    EXPECT_EQ(bitmap_set_pixel_rgba(b, 0, 0, 1, 2, 3, 4), 1);
    EXPECT_EQ(b->error, BITMAP_OK);  // success clears the last error
    bitmap_free(b);

    Bitmap* opaque = bitmap_create(1, 1, 0, nullptr);
    ASSERT_NE(opaque, nullptr);
    // With alpha off, the alpha argument 0 is ignored and 0xFF is stored.
    EXPECT_EQ(bitmap_set_pixel_rgba(opaque, 0, 0, 1, 2, 3, 0), 1);
    EXPECT_EQ(opaque->pixels[0][0], 0xFF010203u);
    bitmap_free(opaque);
}

TEST(Bitmap, EmptyBitmapHasNoPixels) {
    Bitmap* b = bitmap_create_empty(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->alpha, 1);
    // An empty bitmap reports NO_PIXELS from the size query but OUTSIDE from pixel access.
    EXPECT_EQ(bitmap_get_size(b, nullptr, nullptr), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_NO_PIXELS);
    uint32_t v = 0;
    EXPECT_EQ(bitmap_get_pixel(b, 0, 0, &v), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
    EXPECT_EQ(bitmap_set_pixel(b, 0, 0, 1), 0);
    bitmap_free(b);
}

TEST(Bitmap, PixelReadsAndWritesAgreeAndCheckBounds) {
    Bitmap* b = bitmap_create(3, 2, 1, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bitmap_set_pixel(b, 2, 1, 0x80A0B0C0u), 1);
    uint32_t v = 0;
    EXPECT_EQ(bitmap_get_pixel(b, 2, 1, &v), 1);
    EXPECT_EQ(v, 0x80A0B0C0u);
    EXPECT_EQ(bitmap_get_pixel_unchecked(b, 2, 1), 0x80A0B0C0u);
    uint8_t r = 0, g = 0, bl = 0, a = 0;
    // 0x80A0B0C0 splits into a=0x80, r=0xA0, g=0xB0 and b=0xC0; the next call shows that null
    // outputs are skipped.
    EXPECT_EQ(bitmap_get_pixel_rgba(b, 2, 1, &r, &g, &bl, &a), 1);
    EXPECT_EQ(r, 0xA0);
    EXPECT_EQ(g, 0xB0);
    EXPECT_EQ(bl, 0xC0);
    EXPECT_EQ(a, 0x80);
    EXPECT_EQ(bitmap_get_pixel_rgba(b, 2, 1, nullptr, &g, nullptr, nullptr), 1);

    const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(bitmap_get_pixel(b, p[0], p[1], &v), 0);
        EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
        EXPECT_EQ(bitmap_get_pixel_rgba(b, p[0], p[1], &r, &g, &bl, &a), 0);
        EXPECT_EQ(bitmap_set_pixel(b, p[0], p[1], 0), 0);
        EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
    }
    bitmap_free(b);

    Bitmap* opaque = bitmap_create(1, 1, 0, nullptr);
    ASSERT_NE(opaque, nullptr);
    // With alpha off, 0x00123456 reads back as 0xFF123456.
    EXPECT_EQ(bitmap_set_pixel(opaque, 0, 0, 0x00123456u), 1);
    EXPECT_EQ(bitmap_get_pixel_unchecked(opaque, 0, 0), 0xFF123456u);
    bitmap_free(opaque);
}
