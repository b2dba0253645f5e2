// Glyph effects: extents at scale 1 and 2, shadow placement, strength clamping,
// inner shadow, gradient anchors and skew.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FreeType/Effects/EffectDropShadow.h"
#include "FreeType/Effects/EffectGradientFill.h"
#include "FreeType/Effects/EffectSkew.h"
#include "RasterUtil.h"
#include "Support/ReportRecorder.h"

using namespace rastertest;
using freetype::FontEffect;

namespace {

// Left, top, right and bottom edges in pixels, relative to the glyph's top-left corner.
struct Box {
    int l, t, r, b;
    bool operator==(const Box& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};

// Starts from the bare glyph box (0, 0, width, height) and lets GetExtent widen it in place for
// the given scale.
Box Extent(const FontEffect& effect, int width, int height, float scale) {
    Box box{0, 0, width, height};
    effect.GetExtent(box.l, box.t, box.r, box.b, scale);
    return box;
}

// Strength, colour and inner or outer are passed through unchanged; the unique_ptr takes ownership
// of what CreateDropShadow returns.
std::unique_ptr<FontEffect> Shadow(int distance, float angle, int blurX, int blurY, float strength,
                                   Color color, bool inner) {
    freetype::DropShadowDescription d;
    d.distance = distance;
    d.angle = angle;
    d.blurX = blurX;
    d.blurY = blurY;
    d.strength = strength;
    d.color = color;
    d.inner = inner;
    return std::unique_ptr<FontEffect>(freetype::CreateDropShadow(d));
}

// An all-zero box, passed to Apply by the drop-shadow and skew tests.
const int kNoBox[4] = {0, 0, 0, 0};

}  // namespace

TEST(EffectDropShadow, ExtentTable) {
    struct Case {
        int distance;
        float angle;
        int blurX, blurY;
        float scale;
        Box expected;
    };
    const float down = static_cast<float>(M_PI / 2);
    const Case cases[] = {
        {2, 0.0f, 0, 0, 1.0f, {0, 0, 7, 4}},   // right only
        {2, 0.0f, 0, 0, 2.0f, {0, 0, 9, 4}},   // scaled distance
        {0, 0.0f, 3, 0, 1.0f, {-3, 0, 8, 4}},  // blur reaches both sides
        {0, 0.0f, 3, 1, 2.0f, {-6, -2, 11, 6}},
        // cos(pi/2) and sin(pi) in float are a hair below 0: one more column or row.
        {3, down, 0, 0, 1.0f, {-1, 0, 5, 7}},
        {1, static_cast<float>(M_PI), 0, 0, 1.0f, {-1, -1, 5, 4}},
    };
    for (const Case& c : cases) {
        // Each case uses strength 1, black and an outer shadow, so only distance, angle, blur and
        // scale move the edges. For example, distance 2 at scale 2 moves the right edge from 5 by
        // 4 to 9.
        auto effect = Shadow(c.distance, c.angle, c.blurX, c.blurY, 1.0f, kBlack, false);
        EXPECT_EQ(Extent(*effect, 5, 4, c.scale), c.expected)
            << "distance " << c.distance << " blur " << c.blurX << " scale " << c.scale;
    }
}

TEST(EffectDropShadow, ShadowCopyLiesUnderTheGlyph) {
    // A 3 x 2 white glyph; at scale 1 the shadow copy starts 2 pixels right.
    for (float scale : {1.0f, 2.0f}) {
        auto effect = Shadow(2, 0.0f, 0, 0, 1.0f, Color(0, 0, 0, 200), false);
        std::vector<uint32_t> src = Filled(3, 2, kWhite);
        // The destination is as wide as the grown extent: 5 columns at scale 1 and 7 at scale 2.
        const int width = 3 + static_cast<int>(2 * scale);
        // The filler value exposes any pixel that Apply leaves unwritten.
        std::vector<uint32_t> dst(static_cast<size_t>(width) * 2, 0xDEADBEEF);
        effect->Apply(src.data(), dst.data(), 3, 2, kNoBox, scale);
        const int shift = static_cast<int>(2 * scale);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                // Columns 0 to 2 hold the white glyph over its shadow. From column 3, a column is
                // shadow only if the shifted copy reaches it, so at scale 2 (shift 4) column 3
                // stays clear.
                Color expected = x < 3 ? kWhite : kClear;
                if (x >= 3 && x >= shift) {
                    expected = Color(0, 0, 0, 200);
                }
                EXPECT_EQ(At(dst.data(), width, x, y), expected) << "scale " << scale << " x " << x;
            }
        }
    }
}

TEST(EffectDropShadow, StrengthClampsBeforeTheColoursAlpha) {
    // Strength 2 on coverage 128 gives 256, clamped to 255 before the colour's alpha of 200 is
    // applied. The shadow pixel therefore comes out at exactly 200.
    auto effect = Shadow(2, 0.0f, 0, 0, 2.0f, Color(10, 20, 30, 200), false);
    std::vector<uint32_t> src = Filled(1, 1, Color(255, 255, 255, 128));
    std::vector<uint32_t> dst(3);
    effect->Apply(src.data(), dst.data(), 1, 1, kNoBox, 1.0f);
    EXPECT_EQ(At(dst.data(), 3, 2, 0), Color(10, 20, 30, 200));
    // Column 1 lies between the glyph and its shadow, so nothing covers it.
    EXPECT_EQ(At(dst.data(), 3, 1, 0).alpha, 0);
    // Column 0 is the glyph itself, with its own alpha of 128.
    EXPECT_EQ(At(dst.data(), 3, 0, 0).alpha, 128);
}

TEST(EffectDropShadow, BlurSpreadsTheShadowEvenly) {
    // A one-pixel blur spreads full coverage over three columns: 255 / 3 = 85 in each.
    auto effect = Shadow(0, 0.0f, 1, 0, 1.0f, kBlack, false);
    std::vector<uint32_t> src = Filled(1, 1, Color(0, 0, 0, 255));
    std::vector<uint32_t> dst(3);
    EXPECT_EQ(Extent(*effect, 1, 1, 1.0f), (Box{-1, 0, 2, 1}));
    effect->Apply(src.data(), dst.data(), 1, 1, kNoBox, 1.0f);
    EXPECT_EQ(At(dst.data(), 3, 0, 0), Color(0, 0, 0, 85));
    EXPECT_EQ(At(dst.data(), 3, 1, 0), kBlack);  // the glyph over its shadow
    EXPECT_EQ(At(dst.data(), 3, 2, 0), Color(0, 0, 0, 85));
}

TEST(EffectDropShadow, InnerShadowShadesOnlyInsideTheGlyph) {
    // A 4 x 3 glyph with varied coverage and a transparent hole.
    std::vector<uint32_t> src = Filled(4, 3, Color(255, 255, 255, 255));
    // Pixel (1, 0) gets partial coverage 100 and pixel (2, 1) is made fully transparent.
    src[1] = Pack(Color(255, 255, 255, 100));
    src[6] = Pack(kClear);
    // An inner red shadow at distance 1 and angle 0.5 radians, blurred by one pixel each way.
    auto effect = Shadow(1, 0.5f, 1, 1, 1.0f, Color(255, 0, 0, 255), true);
    const Box box = Extent(*effect, 4, 3, 1.0f);
    const int width = box.r - box.l, height = box.b - box.t;
    // Guards the 64-pixel buffer before the loops read width * height pixels from it.
    ASSERT_LE(width * height, 64);
    std::vector<uint32_t> dst(64, 0xDEADBEEF);
    effect->Apply(src.data(), dst.data(), 4, 3, kNoBox, 1.0f);
    bool shaded = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int gx = x + box.l, gy = y + box.t;
            const Color c = At(dst.data(), width, x, y);
            // Anything outside the glyph's own 4 x 3 rectangle must stay transparent.
            if (gx < 0 || gx >= 4 || gy < 0 || gy >= 3) {
                EXPECT_EQ(c.alpha, 0) << x << "," << y;
                continue;
            }
            // Inside the glyph the alpha must equal the glyph's own; only the colour may change. A
            // green channel below 255 shows that red shadow was mixed in.
            EXPECT_EQ(c.alpha, At(src.data(), 4, gx, gy).alpha) << gx << "," << gy;
            if (c.alpha > 0 && c.green < 255) {
                shaded = true;
            }
        }
    }
    EXPECT_TRUE(shaded);
}

TEST(EffectGradientFill, AnchorsAreFramedAtZeroAndOne) {
    freetype::GradientDescription d;
    // A single anchor at 0.5; the effect adds anchors at 0 and 1 in the same colour.
    d.count = 1;
    d.ratios[0] = 0.5f;
    d.colors[0] = kRed;
    std::unique_ptr<FontEffect> effect(freetype::CreateGradientFill(d));
    auto* gradient = static_cast<freetype::EffectGradientFill*>(effect.get());
    ASSERT_EQ(gradient->GetAnchorCount(), 3);
    EXPECT_FLOAT_EQ(gradient->GetRatios()[0], 0.0f);
    EXPECT_FLOAT_EQ(gradient->GetRatios()[1], 0.5f);
    EXPECT_FLOAT_EQ(gradient->GetRatios()[2], 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gradient->GetColors()[i], kRed);
    }

    // The fill does not widen the extent, even at scale 2.
    EXPECT_EQ(Extent(*effect, 3, 4, 2.0f), (Box{0, 0, 3, 4}));
    std::vector<uint32_t> src = Filled(3, 4, Color(0, 255, 0, 77));
    std::vector<uint32_t> dst(12);
    const int box[4] = {0, 2, 3, -6};
    effect->Apply(src.data(), dst.data(), 3, 4, box, 1.0f);
    // With one colour throughout, every pixel becomes red while keeping the glyph's alpha of 77.
    EXPECT_EQ(dst, Filled(3, 4, Color(255, 0, 0, 77)));

    // Two anchors run from the first colour at the font's top to the second at its
    // bottom.
    d.count = 2;
    d.ratios[0] = 0.0f;
    d.ratios[1] = 1.0f;
    d.colors[1] = kBlue;
    effect.reset(freetype::CreateGradientFill(d));
    const int tall[4] = {0, 0, 3, -3};
    effect->Apply(src.data(), dst.data(), 3, 4, tall, 1.0f);
    // The top-left pixel takes the first anchor's colour and the bottom-right pixel takes the last
    // anchor's colour.
    EXPECT_EQ(At(dst.data(), 3, 0, 0), Color(255, 0, 0, 77));
    EXPECT_EQ(At(dst.data(), 3, 2, 3), Color(0, 0, 255, 77));
}

TEST(EffectGradientFill, NoAnchorsIsReported) {
    testsupport::ReportRecorder rec;
    freetype::GradientDescription d;
    // A default description leads to a report, yet the effect still ends up with two anchors.
    std::unique_ptr<FontEffect> effect(freetype::CreateGradientFill(d));
    EXPECT_TRUE(rec.HasMessage("anchors_ > 0"));
    EXPECT_EQ(static_cast<freetype::EffectGradientFill*>(effect.get())->GetAnchorCount(), 2);

    // More anchors than the table holds are cut to fit.
    rec.Clear();
    freetype::GradientDescription many;
    many.count = 256;
    for (int i = 0; i < 256; ++i) {
        // The ratios run evenly from 0 to 255 / 255 = 1, and the expected count stays at the 256
        // given, with no report.
        many.ratios[i] = i / 255.0f;
    }
    effect.reset(freetype::CreateGradientFill(many));
    EXPECT_EQ(static_cast<freetype::EffectGradientFill*>(effect.get())->GetAnchorCount(), 256);
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(EffectSkew, ZeroAngleKeepsTheGlyph) {
    // With no slant the extent stays the glyph box and the pixels are copied unchanged.
    std::unique_ptr<FontEffect> effect(freetype::CreateSkew(0.0f));
    EXPECT_EQ(Extent(*effect, 3, 2, 1.0f), (Box{0, 0, 3, 2}));
    std::vector<uint32_t> src = {Pack(Color(1, 2, 3, 4)),
                                 Pack(Color(9, 9, 9, 0)),
                                 Pack(kRed),
                                 Pack(Color(5, 6, 7, 255)),
                                 Pack(kBlue),
                                 Pack(Color(200, 100, 50, 128))};
    std::vector<uint32_t> dst(6, 0xDEADBEEF);
    effect->Apply(src.data(), dst.data(), 3, 2, kNoBox, 1.0f);
    std::vector<uint32_t> expected = src;
    // A pixel with zero alpha comes out as kClear, with its colour dropped.
    expected[1] = Pack(kClear);
    EXPECT_EQ(dst, expected);
}

TEST(EffectSkew, RowsSlantByTheSineOfTheAngle) {
    // sin(30 degrees) = 0.5 on a one-pixel-wide column of three rows.
    const float angle = static_cast<float>(M_PI / 6);
    std::unique_ptr<FontEffect> right(freetype::CreateSkew(angle));
    // Three rows at 0.5 per row widen the one-pixel column to a box three pixels wide.
    EXPECT_EQ(Extent(*right, 1, 3, 1.0f), (Box{0, 0, 3, 3}));  // ceil(1.5)
    std::vector<uint32_t> src = Filled(1, 3, kRed);
    std::vector<uint32_t> dst(9, 0xDEADBEEF);
    right->Apply(src.data(), dst.data(), 1, 3, kNoBox, 1.0f);
    // The middle row's half-pixel shift splits its coverage evenly, giving alpha 128 in two
    // columns.
    const Color half(255, 0, 0, 128);
    // Top row moved by (3 - 1) x 0.5 = 1, the middle one by half a pixel.
    EXPECT_EQ(At(dst.data(), 3, 0, 0), kClear);
    EXPECT_EQ(At(dst.data(), 3, 1, 0), kRed);
    EXPECT_EQ(At(dst.data(), 3, 0, 1), half);
    EXPECT_EQ(At(dst.data(), 3, 1, 1), half);
    EXPECT_EQ(At(dst.data(), 3, 0, 2), kRed);
    EXPECT_EQ(At(dst.data(), 3, 1, 2), kClear);
    EXPECT_EQ(At(dst.data(), 3, 2, 2), kClear);

    // A negative angle grows the box on the left and slants the other way.
    std::unique_ptr<FontEffect> left(freetype::CreateSkew(-angle));
    const Box box = Extent(*left, 1, 3, 1.0f);
    EXPECT_EQ(box, (Box{-1, 0, 1, 3}));  // ceil(-1.5) = -1
    dst.assign(6, 0xDEADBEEF);
    left->Apply(src.data(), dst.data(), 1, 3, kNoBox, 1.0f);
    // The top row moves one pixel left, into column 0, and the bottom row stays at glyph column 0,
    // which is destination column 1.
    EXPECT_EQ(At(dst.data(), 2, 0, 0), kRed);
    EXPECT_EQ(At(dst.data(), 2, 1, 0), kClear);
    EXPECT_EQ(At(dst.data(), 2, 0, 2), kClear);
    EXPECT_EQ(At(dst.data(), 2, 1, 2), kRed);
}
