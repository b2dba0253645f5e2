// Raster filters: placement, blurs, tinting, compositing, resampling, gradient and
// colour bleeding, on small hand-made rasters.
#include <gtest/gtest.h>

#include <vector>

#include "FreeType/Filter.h"
#include "RasterUtil.h"
#include "Support/ReportRecorder.h"

using namespace rastertest;

// CopyShifted makes each destination pixel read the source at its own position plus the offset. It
// clears every destination pixel whose read falls outside the source, so nothing of the old
// destination survives.
TEST(FilterCopyShifted, PadsWithATransparentBorderAndCropsTheOverlap) {
    std::vector<uint32_t> src = Filled(3, 2, kRed);
    std::vector<uint32_t> dst = Filled(7, 6, kBlue);  // stale pixels must be cleared
    // With offset (-2, -2), destination (2, 2) reads source (0, 0). Destination (5, 2) would read
    // column 3, past the 3-pixel width, so it is cleared.
    filter::CopyShifted(src.data(), 3, 2, dst.data(), 7, 6, -2, -2);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The destination rectangle the source lands on: columns 2 to 4 and rows 2 to 3.
            bool inside = x >= 2 && x < 5 && y >= 2 && y < 4;
            EXPECT_EQ(At(dst.data(), 7, x, y), inside ? kRed : kClear) << x << "," << y;
        }
    }

    // A positive offset drops the source's first column; a far offset only clears.
    src = {Pack(kRed), Pack(kBlue), Pack(kWhite)};
    dst = Filled(3, 1, kBlack);
    // Offset +1: destination 0 reads source 1 (blue) and 1 reads 2 (white). Destination 2 reads
    // column 3, which is outside, so it becomes clear.
    filter::CopyShifted(src.data(), 3, 1, dst.data(), 3, 1, 1, 0);
    EXPECT_EQ(At(dst.data(), 3, 0, 0), kBlue);
    EXPECT_EQ(At(dst.data(), 3, 1, 0), kWhite);
    EXPECT_EQ(At(dst.data(), 3, 2, 0), kClear);
    // Offsets of a million in either direction put every read outside the source, so the whole row
    // clears.
    filter::CopyShifted(src.data(), 3, 1, dst.data(), 3, 1, 1000000, -1000000);
    EXPECT_EQ(dst, Filled(3, 1, kClear));
    dst = Filled(3, 1, kBlack);
    // A 0 x 0 source has no pixel to read, so the black destination is cleared rather than left as
    // it was.
    filter::CopyShifted(src.data(), 0, 0, dst.data(), 3, 1, 0, 0);
    EXPECT_EQ(dst, Filled(3, 1, kClear));
}

// AlphaToFloat overwrites each pixel in place with a float taken from its alpha byte: alpha / 255,
// or 1 - alpha / 255 when inverted. The colour bytes (9 here) play no part; alpha 51 gives 0.2, or
// 0.8 inverted.
TEST(FilterAlphaToFloat, AlphaOrItsInverse) {
    std::vector<uint32_t> r = {Pack(Color(9, 9, 9, 0)), Pack(Color(9, 9, 9, 51)),
                               Pack(Color(9, 9, 9, 255))};
    std::vector<uint32_t> inv = r;
    filter::AlphaToFloat(r.data(), 3, 1, false);
    filter::AlphaToFloat(inv.data(), 3, 1, true);
    EXPECT_FLOAT_EQ(FloatAt(r.data(), 0), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(r.data(), 1), 0.2f);
    EXPECT_FLOAT_EQ(FloatAt(r.data(), 2), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(inv.data(), 0), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(inv.data(), 1), 0.8f);
    EXPECT_FLOAT_EQ(FloatAt(inv.data(), 2), 0.0f);
}

namespace {

// Builds a float plane the way the filters store one, a float in each 32-bit pixel slot, for the
// blur and Colorize cases.
std::vector<uint32_t> Plane(const std::vector<float>& values) {
    std::vector<uint32_t> plane(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SetFloat(plane.data(), i, values[i]);
    }
    return plane;
}

// Reads a float plane back into plain floats, the inverse of Plane.
std::vector<float> Values(const std::vector<uint32_t>& plane) {
    std::vector<float> v(plane.size());
    for (size_t i = 0; i < plane.size(); ++i) {
        v[i] = FloatAt(plane.data(), i);
    }
    return v;
}

}  // namespace

TEST(FilterBlur, BoxBlurTableAlongRowsAndColumns) {
    struct Case {
        float radius;
        std::vector<float> in, out;
    };
    // Each case is one line of samples. Radius 1 averages a pixel with its two neighbours, so 3
    // spreads as 1, 1, 1. Radius 1.5 adds the pixels two away at half weight, for a total weight
    // of 4, so position 0 gets 4 * 0.5 / 4 = 0.5. With ends repeated, {3,0,0,0,6} gives (3+3+0)/3
    // = 2 first and (0+6+6)/3 = 4 last. A constant line stays constant.
    const Case cases[] = {
        {1.0f, {0, 0, 3, 0, 0}, {0, 1, 1, 1, 0}},
        {1.5f, {0, 0, 4, 0, 0}, {0.5f, 1, 1, 1, 0.5f}},
        {0.0f, {0, 0, 3, 0, 7}, {0, 0, 3, 0, 7}},
        // Values beyond the ends repeat the end values.
        {1.0f, {3, 0, 0, 0, 6}, {2, 1, 0, 2, 4}},
        {2.0f, {5, 5, 5}, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.in.size());
        std::vector<uint32_t> row = Plane(c.in);
        // The same samples laid out as an n x 1 row and as a 1 x n column must blur to identical
        // values.
        filter::BlurRows(row.data(), n, 1, c.radius);
        std::vector<uint32_t> column = Plane(c.in);
        filter::BlurColumns(column.data(), 1, n, c.radius);
        std::vector<float> rowOut = Values(row), columnOut = Values(column);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(rowOut[i], c.out[i], 1e-5) << "radius " << c.radius << " at " << i;
            EXPECT_NEAR(columnOut[i], c.out[i], 1e-5) << "radius " << c.radius << " at " << i;
        }
    }

    // Lines are filtered independently: a 2 x 3 plane blurred along columns keeps
    // its two columns apart, and along rows its three rows.
    std::vector<uint32_t> plane = Plane({0, 3, 0, 0, 0, 0});
    // Width 2, height 3: column 0 holds 0, 0, 0 and column 1 holds 3, 0, 0.
    filter::BlurColumns(plane.data(), 2, 3, 1.0f);
    std::vector<float> v = Values(plane);
    EXPECT_NEAR(v[0], 0.0f, 1e-6);
    EXPECT_NEAR(v[1], 2.0f, 1e-6);  // (3 + 3 + 0) / 3
    // Middle of column 1 is (3 + 0 + 0) / 3, while column 0 stays 0, so nothing crosses between
    // columns.
    EXPECT_NEAR(v[3], 1.0f, 1e-6);
    EXPECT_NEAR(v[5], 0.0f, 1e-6);
}

// Colorize writes the colour bytes as given. Its alpha is the plane value times the strength,
// clamped to 0..1, then scaled by the colour's alpha: 0.5 * 2 = 1 gives 200 and 0 gives 0.
TEST(FilterColorize, StrengthIsClampedBeforeTheColoursAlpha) {
    std::vector<uint32_t> plane = Plane({0.0f, 0.5f, 128.0f / 255.0f, 1.0f});
    filter::Colorize(plane.data(), 4, 1, 2.0f, Color(10, 20, 30, 200));
    EXPECT_EQ(At(plane.data(), 4, 0, 0), Color(10, 20, 30, 0));
    EXPECT_EQ(At(plane.data(), 4, 1, 0), Color(10, 20, 30, 200));
    EXPECT_EQ(At(plane.data(), 4, 2, 0), Color(10, 20, 30, 200));  // 1.004 clamps to 1
    EXPECT_EQ(At(plane.data(), 4, 3, 0), Color(10, 20, 30, 200));

    plane = Plane({0.5f, -3.0f});
    // Strength 1 with an opaque colour: 0.5 gives 127.5, and -3 clamps to 0 before scaling.
    filter::Colorize(plane.data(), 2, 1, 1.0f, kRed);
    EXPECT_EQ(At(plane.data(), 2, 0, 0).alpha, 128);  // 127.5 rounds up
    EXPECT_EQ(At(plane.data(), 2, 1, 0).alpha, 0);
}

TEST(FilterCompositeOver, SourceOverWithStraightAlpha) {
    struct Case {
        Color src, dst, out;
    };
    // An opaque source replaces the destination. A transparent one leaves it untouched, colour
    // bytes included, even when both are transparent. Over a transparent destination the source is
    // copied unchanged.
    const Case cases[] = {
        {Color(10, 20, 30, 255), Color(200, 100, 50, 77), Color(10, 20, 30, 255)},
        {Color(10, 20, 30, 0), Color(200, 100, 50, 77), Color(200, 100, 50, 77)},
        {Color(10, 20, 30, 0), Color(200, 100, 50, 0), Color(200, 100, 50, 0)},
        // m = 64, out = 192, t = 170: (0 * 85 + 255 * 170) / 255.
        {Color(255, 0, 0, 128), Color(0, 0, 255, 128), Color(170, 0, 85, 192)},
        {Color(255, 255, 255, 100), Color(0, 0, 0, 0), Color(255, 255, 255, 100)},
    };
    for (const Case& c : cases) {
        uint32_t s = Pack(c.src), d = Pack(c.dst);
        // Offset 0, 0 lays the single source pixel on the single destination pixel.
        filter::CompositeOver(&s, 1, 1, &d, 1, 1, 0, 0);
        EXPECT_EQ(Unpack(d), c.out);
    }

    // Only the overlap changes.
    std::vector<uint32_t> src = Filled(1, 1, kRed);
    std::vector<uint32_t> dst = Filled(3, 1, kBlue);
    // Offset -1 puts the source pixel at destination column 1, the same placement rule as
    // CopyShifted. Columns 0 and 2 lie outside the overlap and keep their blue.
    filter::CompositeOver(src.data(), 1, 1, dst.data(), 3, 1, -1, 0);
    EXPECT_EQ(dst, (std::vector<uint32_t>{Pack(kBlue), Pack(kRed), Pack(kBlue)}));
}

// Where the source overlaps, a transparent destination becomes the source pixel. An opaque
// destination keeps its colour and takes the source's alpha, 90 here.
TEST(FilterCompositeInner, ShadesTheSourceAndClearsOutsideIt) {
    const Color src(100, 150, 200, 90);
    uint32_t s = Pack(src);
    uint32_t d = Pack(Color(0, 0, 0, 0));
    filter::CompositeInner(&s, 1, 1, &d, 1, 1, 0, 0);
    EXPECT_EQ(Unpack(d), src);
    d = Pack(Color(1, 2, 3, 255));
    filter::CompositeInner(&s, 1, 1, &d, 1, 1, 0, 0);
    EXPECT_EQ(Unpack(d), Color(1, 2, 3, 90));

    std::vector<uint32_t> dst = Filled(3, 1, Color(7, 8, 9, 255));
    // With offset -1 only column 1 overlaps; the other columns lose their alpha.
    filter::CompositeInner(&s, 1, 1, dst.data(), 3, 1, -1, 0);
    EXPECT_EQ(At(dst.data(), 3, 0, 0), Color(7, 8, 9, 0));  // colour bytes kept
    EXPECT_EQ(At(dst.data(), 3, 1, 0), Color(7, 8, 9, 90));
    EXPECT_EQ(At(dst.data(), 3, 2, 0), Color(7, 8, 9, 0));
}

// Translate samples the source at each destination position plus the offset and blends the two
// neighbouring pixels by distance. With 0.5, pixel 0 reads halfway between clear and opaque, so
// alpha 127.5 rounds to 128 and the colour is the opaque pixel's.
TEST(FilterTranslate, BilinearShiftByAFraction) {
    const Color opaque(40, 80, 120, 255);
    std::vector<uint32_t> src = {Pack(kClear), Pack(opaque), Pack(kClear)};
    std::vector<uint32_t> dst = Filled(3, 1, kWhite);
    filter::Translate(src.data(), 3, 1, dst.data(), 3, 1, 0.5f, 0.0f);
    EXPECT_EQ(At(dst.data(), 3, 0, 0), Color(40, 80, 120, 128));
    EXPECT_EQ(At(dst.data(), 3, 1, 0), Color(40, 80, 120, 128));
    // Pixel 2 samples at 2.5, past the last source pixel, and ends clear instead of keeping its
    // white.
    EXPECT_EQ(At(dst.data(), 3, 2, 0), kClear);

    // Whole-pixel shifts copy exactly; positions outside the source keep their value.
    dst = Filled(4, 1, kWhite);
    // Offset -1 makes destination x read source x - 1, so the opaque pixel moves from 1 to 2
    // without blending.
    filter::Translate(src.data(), 3, 1, dst.data(), 4, 1, -1.0f, 0.0f);
    EXPECT_EQ(At(dst.data(), 4, 0, 0), kWhite);  // samples x = -1
    EXPECT_EQ(At(dst.data(), 4, 1, 0), kClear);
    EXPECT_EQ(At(dst.data(), 4, 2, 0), opaque);
    EXPECT_EQ(At(dst.data(), 4, 3, 0), kClear);

    // Colour is weighted by alpha: a transparent neighbour does not darken it.
    src = {Pack(Color(0, 0, 0, 0)), Pack(Color(200, 0, 0, 255))};
    dst = Filled(1, 1, kClear);
    // Sampling at 0.25 weights the two pixels 0.75 and 0.25, so alpha 0.25 * 255 = 63.75 rounds to
    // 64. Red stays 200 because each colour is weighted by its own alpha; without that it would be
    // 50.
    filter::Translate(src.data(), 2, 1, dst.data(), 1, 1, 0.25f, 0.0f);
    EXPECT_EQ(At(dst.data(), 1, 0, 0), Color(200, 0, 0, 64));
}

// Each row's colour comes from its place between the box top aabb[1] and bottom aabb[3]. The box
// is 10 high from row 0, so row y takes ratio y / 10, with red at 0 and blue at 1. Colour bytes
// are replaced and alpha 200 is kept.
TEST(FilterGradient, RowsFollowTheFontBoxAndKeepAlpha) {
    const float ratios[] = {0.0f, 1.0f};
    const Color colors[] = {kRed, kBlue};
    const int box[4] = {0, 0, 5, -10};
    std::vector<uint32_t> r = Filled(2, 13, Color(255, 255, 255, 200));
    filter::Gradient(r.data(), 2, 13, 2, ratios, colors, box);
    EXPECT_EQ(At(r.data(), 2, 0, 0), Color(255, 0, 0, 200));
    // Row 5 is ratio 0.5: 255 * 0.5 = 127.5 rounds to 128 in both red and blue.
    EXPECT_EQ(At(r.data(), 2, 1, 5), Color(128, 0, 128, 200));
    EXPECT_EQ(At(r.data(), 2, 0, 10), Color(0, 0, 255, 200));
    // Row 12 lies below the box and stays at the last anchor's colour.
    EXPECT_EQ(At(r.data(), 2, 1, 12), Color(0, 0, 255, 200));

    // A font top above the raster starts further into the gradient; a translucent
    // anchor colour lets the pixel's own colour through.
    const Color halfRed(255, 0, 0, 128);
    const Color half[] = {halfRed, halfRed};
    const int raised[4] = {0, 5, 5, -5};
    r = Filled(1, 1, Color(0, 0, 255, 255));
    filter::Gradient(r.data(), 1, 1, 2, ratios, half, raised);
    // Both anchors are red at alpha 128, so the ratio makes no difference. The colour is blended
    // over the opaque blue pixel: red 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127, and alpha
    // stays 255.
    EXPECT_EQ(At(r.data(), 1, 0, 0), Color(128, 0, 127, 255));
}

TEST(FilterGradient, RepeatedRatiosAndBadInput) {
    // Of several anchors at one ratio the first wins.
    const float ratios[] = {0.0f, 0.0f, 1.0f};
    const Color colors[] = {kRed, kBlue, kRed};
    const int box[4] = {0, 0, 1, -4};
    std::vector<uint32_t> r = Filled(1, 1, kWhite);
    // The one-row raster sits at ratio 0, where both red and blue anchor; red, listed first, is
    // used.
    filter::Gradient(r.data(), 1, 1, 3, ratios, colors, box);
    EXPECT_EQ(At(r.data(), 1, 0, 0), kRed);

    // The recorder collects failed checks, each message being the checked expression. With one
    // anchor the call reports it and leaves the pixel untouched.
    testsupport::ReportRecorder rec;
    r = Filled(1, 1, kWhite);
    filter::Gradient(r.data(), 1, 1, 1, ratios, colors, box);
    EXPECT_TRUE(rec.HasMessage("anchors > 1"));
    EXPECT_EQ(At(r.data(), 1, 0, 0), kWhite);

    rec.Clear();
    // Top and bottom are both 3; a box with no height is reported and nothing is drawn.
    const int flat[4] = {0, 3, 1, 3};
    filter::Gradient(r.data(), 1, 1, 3, ratios, colors, flat);
    EXPECT_TRUE(rec.HasMessage("aabb[1] - aabb[3] != 0"));
    EXPECT_EQ(At(r.data(), 1, 0, 0), kWhite);

    rec.Clear();
    const float unsorted[] = {0.0f, 0.7f, 0.2f};
    // Unsorted ratios whose last entry is not 1 fail two checks, and both are reported from the
    // one call.
    filter::Gradient(r.data(), 1, 1, 3, unsorted, colors, box);
    EXPECT_TRUE(rec.HasMessage("std::is_sorted(uniqueRatios.begin(), uniqueRatios.end())"));
    EXPECT_TRUE(rec.HasMessage("math::IsEqualFloat(uniqueRatios[uniqueAnchors-1], 1.0f)"));
}

TEST(FilterBleed, TransparentPixelsTakeTheirNeighboursColour) {
    // Row: red (alpha 255), clear, clear; second row: blue (alpha 85), clear, clear.
    std::vector<uint32_t> src = {Pack(kRed),   Pack(kClear),
                                 Pack(kClear), Pack(Color(0, 0, 255, 85)),
                                 Pack(kClear), Pack(kClear)};
    // dst starts zeroed, and Bleed writes every pixel of it.
    std::vector<uint32_t> dst(src.size());
    // Bleed copies non-transparent pixels. Each transparent pixel gets the alpha-weighted mean
    // colour of its non-transparent source neighbours, diagonals included, with alpha left at 0.
    filter::Bleed(src.data(), dst.data(), 3, 2);
    EXPECT_EQ(At(dst.data(), 3, 0, 0), kRed);
    EXPECT_EQ(At(dst.data(), 3, 0, 1), Color(0, 0, 255, 85));
    // Weighted by alpha: red 255 * 255 / 340, blue 255 * 85 / 340.
    EXPECT_EQ(At(dst.data(), 3, 1, 0), Color(191, 0, 63, 0));
    // (1, 1) has the same two neighbours, red diagonally and blue beside it. The shares 191.25 and
    // 63.75 end as 191 and 63, so they truncate.
    EXPECT_EQ(At(dst.data(), 3, 1, 1), Color(191, 0, 63, 0));
    // Colours spread by exactly one pixel.
    EXPECT_EQ(At(dst.data(), 3, 2, 0), kClear);
    // Column 2 is two pixels from any colour; since neighbours are read from the source, bleeding
    // does not chain.
    EXPECT_EQ(At(dst.data(), 3, 2, 1), kClear);
}
