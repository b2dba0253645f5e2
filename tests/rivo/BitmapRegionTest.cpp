/*
 * Tests region extraction, copying with turns and mirrors, placement, resizing, rectangle fills
 * and line drawing in the Bitmap C interface. Numbered gives every pixel a value that encodes its
 * own position, so comparing results with RegionAt values shows where each output pixel came from.
 * Rows turns the column-major pixels[x][y] storage into rows that match how the expected tables
 * are written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rivo/Bitmap.h"

namespace {

// A bitmap whose pixel (x, y) is 0xFF000000 | (y << 8) | x, so that every pixel
// says where it came from.
Bitmap* Numbered(int width, int height, int alpha = 1) {
    Bitmap* b = bitmap_create(width, height, alpha, nullptr);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // Coordinates below 256 fit their bytes, so (2, 3) becomes 0xFF000302.
            b->pixels[x][y] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
        }
    }
    return b;
}

uint32_t RegionAt(int x, int y) {
    return 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
}

// The bitmap's pixels row by row, as the source positions they hold ("x,y").
std::vector<std::vector<uint32_t>> Rows(const Bitmap* b) {
    std::vector<std::vector<uint32_t>> rows(size_t(b->height));
    for (int y = 0; y < b->height; ++y) {
        for (int x = 0; x < b->width; ++x) {
            // pixels is indexed column first, so rows[y][x] reads pixels[x][y].
            rows[size_t(y)].push_back(b->pixels[x][y]);
        }
    }
    return rows;
}

}  // namespace

TEST(BitmapRegion, SixTransformsOfATwoByThreeRegion) {
    // The region is columns 1-2, rows 1-3 of a 4 x 5 source:
    //   (1,1) (2,1)
    //   (1,2) (2,2)
    //   (1,3) (2,3)
    Bitmap* source = Numbered(4, 5);
    const struct {
        int transform;
        std::vector<std::vector<uint32_t>> rows;
    } cases[] = {
        {BITMAP_KEEP, {{RegionAt(1, 1), RegionAt(2, 1)}, {RegionAt(1, 2), RegionAt(2, 2)}, {RegionAt(1, 3), RegionAt(2, 3)}}},
        {BITMAP_TURN_CLOCKWISE, {{RegionAt(1, 3), RegionAt(1, 2), RegionAt(1, 1)}, {RegionAt(2, 3), RegionAt(2, 2), RegionAt(2, 1)}}},
        {BITMAP_TURN_HALF, {{RegionAt(2, 3), RegionAt(1, 3)}, {RegionAt(2, 2), RegionAt(1, 2)}, {RegionAt(2, 1), RegionAt(1, 1)}}},
        {BITMAP_TURN_COUNTER_CLOCKWISE,
         {{RegionAt(2, 1), RegionAt(2, 2), RegionAt(2, 3)}, {RegionAt(1, 1), RegionAt(1, 2), RegionAt(1, 3)}}},
        {BITMAP_MIRROR_LEFT_RIGHT,
         {{RegionAt(2, 1), RegionAt(1, 1)}, {RegionAt(2, 2), RegionAt(1, 2)}, {RegionAt(2, 3), RegionAt(1, 3)}}},
        {BITMAP_MIRROR_TOP_BOTTOM,
         {{RegionAt(1, 3), RegionAt(2, 3)}, {RegionAt(1, 2), RegionAt(2, 2)}, {RegionAt(1, 1), RegionAt(2, 1)}}},
    };
    // A turn swaps the sides, so the 2 x 3 region comes out 3 wide and 2 high; a clockwise turn's
    // top row is the left column read from the bottom up.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "transform " << c.transform);
        Bitmap* out = bitmap_create_empty(0);
        EXPECT_EQ(bitmap_extract_region_transformed(source, 1, 1, 2, 3, out, c.transform), 1);
        EXPECT_EQ(bitmap_get_error(out), BITMAP_OK);
        EXPECT_EQ(out->alpha, 1);  // taken from the source
        EXPECT_EQ(Rows(out), c.rows);
        bitmap_free(out);
    }

    // A counter-clockwise turn undoes a clockwise one.
    Bitmap* turned = bitmap_create_empty(1);
    Bitmap* back = bitmap_create_empty(1);
    // Codes 1 and 3 are passed as numbers; code 1 swaps the sides, and turning the 3 x 2 result
    // with code 3 must match an unturned extract.
    ASSERT_EQ(bitmap_extract_region_transformed(source, 1, 1, 2, 3, turned, 1), 1);
    EXPECT_EQ(turned->width, 3);
    EXPECT_EQ(turned->height, 2);
    ASSERT_EQ(bitmap_extract_region_transformed(turned, 0, 0, 3, 2, back, 3), 1);
    Bitmap* plain = bitmap_create_empty(1);
    ASSERT_EQ(bitmap_extract_region(source, 1, 1, 2, 3, plain), 1);
    EXPECT_EQ(Rows(back), Rows(plain));
    bitmap_free(turned);
    bitmap_free(back);
    bitmap_free(plain);
    bitmap_free(source);
}

TEST(BitmapRegion, CopyRefusesBadTransformsAndRegions) {
    Bitmap* source = Numbered(4, 4);
    Bitmap* target = bitmap_create(3, 3, 1, nullptr);
    Bitmap* empty = bitmap_create_empty(1);
    const struct {
        const char* name;
        int x, y, w, h;
        Bitmap* destination;
        int dx, dy, create, transform, error;
    } cases[] = {
        {"transform 7", 0, 0, 2, 2, target, 0, 0, 0, 7, BITMAP_ERR_TRANSFORM},
        {"transform -1", 0, 0, 2, 2, target, 0, 0, 1, -1, BITMAP_ERR_TRANSFORM},
        {"region past the right", 3, 0, 2, 2, target, 0, 0, 1, 0, BITMAP_ERR_OUTSIDE},
        {"region above", 0, -1, 2, 2, target, 0, 0, 1, 0, BITMAP_ERR_OUTSIDE},
        {"empty region", 0, 0, 0, 2, target, 0, 0, 1, 0, BITMAP_ERR_OUTSIDE},
        {"destination without pixels", 0, 0, 2, 2, empty, 0, 0, 0, 0, BITMAP_ERR_NO_PIXELS},
        {"target area too low", 0, 0, 2, 2, target, 0, 2, 0, 0, BITMAP_ERR_OUTSIDE},
        {"turned area too wide", 0, 0, 1, 3, target, 1, 0, 0, 1, BITMAP_ERR_OUTSIDE},
    };
    // x 3 + width 2 passes the 4-wide source, y -1 is above it, width 0 is empty, dy 2 + height 2
    // passes the 3-high target, and a 1 x 3 region turned becomes 3 x 1, which at dx 1 needs
    // columns 1 to 3 of a target with columns 0 to 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitmap_copy_region(source, c.x, c.y, c.w, c.h, c.destination, c.dx, c.dy,
                                     c.create, c.transform),
                  0);
        // Each refusal is recorded on the destination bitmap.
        EXPECT_EQ(bitmap_get_error(c.destination), c.error);
    }
    // Nothing was written into the target.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            // The target was created with a null fill, so untouched pixels hold
            // kBitmapDefaultFill.
            EXPECT_EQ(target->pixels[x][y], kBitmapDefaultFill);
        }
    }
    bitmap_free(source);
    bitmap_free(target);
    bitmap_free(empty);
}

TEST(BitmapRegion, PlacesRegionsAndZeroesAlphaBetweenDifferentFlags) {
    Bitmap* source = Numbered(3, 3);
    const uint32_t fill = 0xFF777777u;
    Bitmap* target = bitmap_create(4, 4, 1, &fill);
    // The 2 x 2 region at (1, 1) lands with its top-left at (2, 1), so target (3, 2) holds source
    // (2, 2); pixels around it keep the fill.
    EXPECT_EQ(bitmap_place_region(source, 1, 1, 2, 2, target, 2, 1), 1);
    EXPECT_EQ(target->pixels[2][1], RegionAt(1, 1));
    EXPECT_EQ(target->pixels[3][2], RegionAt(2, 2));
    EXPECT_EQ(target->pixels[1][1], fill);
    EXPECT_EQ(target->pixels[2][3], fill);

    Bitmap* opaque = bitmap_create(4, 4, 0, &fill);
    EXPECT_EQ(bitmap_place_region(source, 0, 0, 1, 1, opaque, 0, 0), 1);
    // The target's alpha flag is 0, so the placed pixel loses its top byte: RegionAt(0, 0) =
    // 0xFF000000 becomes 0.
    EXPECT_EQ(opaque->pixels[0][0], RegionAt(0, 0) & 0x00FFFFFFu);

    // A whole copy into new pixels takes the source's flag and keeps alpha.
    EXPECT_EQ(bitmap_copy(source, opaque), 1);
    EXPECT_EQ(opaque->alpha, 1);
    EXPECT_EQ(opaque->width, 3);
    EXPECT_EQ(Rows(opaque), Rows(source));
    bitmap_free(source);
    bitmap_free(target);
    bitmap_free(opaque);
}

TEST(BitmapRegion, CopyWithinOneBitmapReadsTheOriginalPixels) {
    Bitmap* b = Numbered(4, 1);
    // Overlapping target to the right: a copy that wrote as it read would smear.
    EXPECT_EQ(bitmap_place_region(b, 0, 0, 3, 1, b, 1, 0), 1);
    EXPECT_EQ(Rows(b)[0], (std::vector<uint32_t>{RegionAt(0, 0), RegionAt(0, 0), RegionAt(1, 0), RegionAt(2, 0)}));
    // And into new pixels of itself.
    EXPECT_EQ(bitmap_extract_region_transformed(b, 1, 0, 3, 1, b, BITMAP_MIRROR_LEFT_RIGHT), 1);
    EXPECT_EQ(Rows(b)[0], (std::vector<uint32_t>{RegionAt(2, 0), RegionAt(1, 0), RegionAt(0, 0)}));
    bitmap_free(b);
}

TEST(BitmapRegion, ResizeAnchors) {
    const uint32_t fill = 0xFF000001u;
    const uint32_t F = fill;
    const struct {
        const char* name;
        int width, height, anchor;
        std::vector<std::vector<uint32_t>> rows;
    } cases[] = {
        // From 2 x 2 with pixels (0,0) (1,0) / (0,1) (1,1).
        {"grow, top left",
         4,
         3,
         BITMAP_ANCHOR_LEFT | BITMAP_ANCHOR_TOP,
         {{RegionAt(0, 0), RegionAt(1, 0), F, F}, {RegionAt(0, 1), RegionAt(1, 1), F, F}, {F, F, F, F}}},
        {"grow, centred",
         4,
         3,
         BITMAP_ANCHOR_HCENTRE | BITMAP_ANCHOR_VCENTRE,
         {{F, RegionAt(0, 0), RegionAt(1, 0), F}, {F, RegionAt(0, 1), RegionAt(1, 1), F}, {F, F, F, F}}},
        {"grow, bottom right",
         3,
         3,
         BITMAP_ANCHOR_RIGHT | BITMAP_ANCHOR_BOTTOM,
         {{F, F, F}, {F, RegionAt(0, 0), RegionAt(1, 0)}, {F, RegionAt(0, 1), RegionAt(1, 1)}}},
        {"anchor code 3 is right too", 3, 2, 3, {{F, RegionAt(0, 0), RegionAt(1, 0)}, {F, RegionAt(0, 1), RegionAt(1, 1)}}},
        {"shrink, bottom right", 1, 1, BITMAP_ANCHOR_RIGHT | BITMAP_ANCHOR_BOTTOM, {{RegionAt(1, 1)}}},
        {"shrink, top left", 1, 1, 0, {{RegionAt(0, 0)}}},
    };
    // Centring puts the smaller share of spare space first: 2 to 4 wide adds one fill column on
    // the left, 2 to 3 high adds the row below. Shrinking keeps the corner the anchor names, and
    // the test expects anchor code 3 to act as right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap* b = Numbered(2, 2);
        EXPECT_EQ(bitmap_resize(b, c.width, c.height, &fill, c.anchor), 1);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        EXPECT_EQ(Rows(b), c.rows);
        bitmap_free(b);
    }

    Bitmap* b = Numbered(2, 2);
    // Width 0 is refused and the bitmap keeps its size.
    EXPECT_EQ(bitmap_resize(b, 0, 2, &fill, 0), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
    EXPECT_EQ(b->width, 2);
    EXPECT_EQ(bitmap_resize(b, 3, 2, nullptr, 0), 1);  // default fill for new pixels
    EXPECT_EQ(b->pixels[2][0], kBitmapDefaultFill);
    bitmap_free(b);
}

TEST(BitmapRegion, FillRectClipsToTheBitmap) {
    Bitmap* b = bitmap_create(4, 3, 0, nullptr);
    // Columns -2 to 1 clip to 0 and 1, rows 1 to 10 clip to 1 and 2; the colour is stored with its
    // top byte set to 0xFF although the alpha flag is 0.
    EXPECT_EQ(bitmap_fill_rect(-2, 1, 4, 10, b, 0x00ABCDEFu), 1);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool inside = x < 2 && y >= 1;
            EXPECT_EQ(b->pixels[x][y], inside ? 0xFFABCDEFu : kBitmapDefaultFill) << x << "," << y;
        }
    }
    // None of these overlaps the 4 x 3 bitmap: one starts at the right edge, one covers rows -3 to
    // -1, one has width 0, and the last has x + width beyond the int range, which the test expects
    // to fail.
    const int nothing[][4] = {{4, 0, 2, 2}, {0, -3, 2, 3}, {1, 1, 0, 1}, {2147483647, 0, 2, 1}};
    for (const auto& r : nothing) {
        EXPECT_EQ(bitmap_fill_rect(r[0], r[1], r[2], r[3], b, 0), 0);
        EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
    }
    // A rectangle from -1000 with the largest sides covers the whole bitmap, far corner included.
    EXPECT_EQ(bitmap_fill_rect(-1000, -1000, 2147483647, 2147483647, b, 0x01020304u), 1);
    EXPECT_EQ(b->pixels[3][2], 0xFF020304u);
    bitmap_free(b);
}

TEST(BitmapRegion, DrawLinePlotsEveryPixelOnTheWayAndSkipsOutside) {
    const uint32_t black = 0xFF000000u;
    Bitmap* b = bitmap_create(6, 5, 1, &black);
    const uint32_t ink = 0xFFFFFFFFu;
    EXPECT_EQ(bitmap_draw_line(-2, 2, 3, 2, b, ink), 1);  // starts outside
    EXPECT_EQ(bitmap_draw_line(5, 0, 5, 4, b, ink), 1);
    EXPECT_EQ(bitmap_draw_line(0, 0, 2, 2, b, ink), 1);
    // Row 2 is the horizontal line clipped to x 0 to 3 plus the diagonal's point (2, 2); column 5
    // is the vertical line; (0, 0) and (1, 1) complete the diagonal.
    const char* expected[] = {
        "X....X", ".X...X", "XXXX.X", ".....X", ".....X",
    };
    for (int y = 0; y < 5; ++y) {
        std::string row;
        for (int x = 0; x < 6; ++x) {
            row += b->pixels[x][y] == ink ? 'X' : '.';
        }
        EXPECT_EQ(row, expected[y]) << "row " << y;
    }
    // A line of no length plots its one point.
    EXPECT_EQ(bitmap_draw_line(3, 4, 3, 4, b, ink), 1);
    EXPECT_EQ(b->pixels[3][4], ink);
    bitmap_free(b);

    Bitmap* empty = bitmap_create_empty(1);
    // Drawing needs pixel storage, so an empty bitmap fails.
    EXPECT_EQ(bitmap_draw_line(0, 0, 1, 1, empty, ink), 0);
    EXPECT_EQ(bitmap_get_error(empty), BITMAP_ERR_NO_PIXELS);
    bitmap_free(empty);
}
