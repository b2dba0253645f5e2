#include <gtest/gtest.h>

#include "Bitmap.h"

TEST(Bitmap, CreateFillsWithGivenOrDefaultPixel) {
    Bitmap* plain = bitmap_create(3, 2, 1, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 3);
    EXPECT_EQ(plain->height, 2);
    EXPECT_EQ(plain->error, BITMAP_OK);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(plain->pixels[x][y], 0xFFFF00FFu);  // opaque magenta
        }
    }
    bitmap_free(plain);

    const uint32_t fill = 0x40112233u;
    Bitmap* withAlpha = bitmap_create(2, 2, 1, &fill);
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(withAlpha->pixels[1][1], 0x40112233u);
    bitmap_free(withAlpha);

    Bitmap* noAlpha = bitmap_create(2, 2, 0, &fill);
    ASSERT_NE(noAlpha, nullptr);
    EXPECT_EQ(noAlpha->pixels[0][1], 0xFF112233u);
    bitmap_free(noAlpha);
}

TEST(Bitmap, CreateRefusesSidesBelowOne) {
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

    b->width = 0;  // pixels but no width
    EXPECT_EQ(bitmap_get_size(b, &w, &h), 0);
    EXPECT_EQ(b->error, BITMAP_ERR_OUTSIDE);
    b->width = 5;

    uint32_t** pixels = b->pixels;
    b->pixels = nullptr;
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
    EXPECT_EQ(b->pixels[3][2], 0x44112233u);
    EXPECT_EQ(b->error, BITMAP_OK);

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
    EXPECT_EQ(bitmap_set_pixel_rgba(opaque, 0, 0, 1, 2, 3, 0), 1);
    EXPECT_EQ(opaque->pixels[0][0], 0xFF010203u);
    bitmap_free(opaque);
}
