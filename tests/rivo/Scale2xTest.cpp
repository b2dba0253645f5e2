/*
 * Tests ScaleImage2x, ScaleImageBy and LinearMinOrMax on four-channel float images. The ramp image
 * has each channel on a linear plane, so a filter that keeps linear data can be checked exactly,
 * away from the bent edges. The one-row image has spare columns, so each filter type can be
 * checked on a horizontal pass alone. A return of 1 means the image was scaled in place, and 0
 * means it was refused and left as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rivo/Scale2x.h"

namespace {

// The deleter lets FloatPtr free images through FreeFloatImage, so an ASSERT that returns early
// still releases them.
struct FreeFloat {
    void operator()(FloatImage* image) const { FreeFloatImage(image); }
};
using FloatPtr = std::unique_ptr<FloatImage, FreeFloat>;

// Each pixel is four floats, so channel c of pixel x is rows[y][4x + c]; the row pointer table is
// used instead of computing a stride from the width.
float* Px(FloatImage* image, int x, int y) {
    return image->rows[y] + 4 * x;
}

// An image whose channel c of pixel (x, y) is the plane (c + 1) x + 3y - c.
FloatPtr Ramp(int width, int height) {
    FloatPtr image(AllocFloatImage(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                Px(image.get(), x, y)[c] = float((c + 1) * x + 3 * y - c);
            }
        }
    }
    return image;
}

// This is the plane Ramp fills, taken at any position. For example, half-size pixel (5, 4) in
// channel 0 is checked against RampAt(10, 8, 0) = 10 + 24 = 34.
float RampAt(float x, float y, int c) {
    return float(c + 1) * x + 3.0f * y - float(c);
}

// A one-row image with room for `capacity` pixels holding `values` in channel 0.
FloatPtr Row(const std::vector<float>& values, int capacity) {
    // Only width is lowered to the number of values; the allocation stays at capacity. With 2
    // values and capacity 8, doubling has room for 4.
    FloatPtr image(AllocFloatImage(capacity, 1));
    image->width = int(values.size());
    for (size_t x = 0; x < values.size(); ++x) {
        Px(image.get(), int(x), 0)[0] = values[x];
    }
    return image;
}

// Reads channel 0 of row y, up to the current width, so it follows the width after scaling.
std::vector<float> Channel0(FloatImage* image, int y = 0) {
    std::vector<float> values;
    for (int x = 0; x < image->width; ++x) {
        values.push_back(Px(image, x, y)[0]);
    }
    return values;
}

}  // namespace

TEST(Scale2x, FourTapRampHalvedAndDoubledComesBackAwayFromTheEdges) {
    FloatPtr image = Ramp(32, 32);
    // Direction 0 halves the image. The null mask puts every row through the pass, and the last
    // argument 0 mirrors the edges.
    ASSERT_EQ(ScaleImage2x(image.get(), SCALE_FOUR_TAP, 0, nullptr, 0), 1);
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 16);
    // The half-size image samples the plane at the even positions.
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_FLOAT_EQ(Px(image.get(), x, y)[c], RampAt(2.0f * x, 2.0f * y, c))
                    << x << "," << y << " channel " << c;
            }
        }
    }
    ASSERT_EQ(ScaleImage2x(image.get(), SCALE_FOUR_TAP, 1, nullptr, 0), 1);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 32);
    // The window 8..24 at full size is the same as the checked half-size window 4..12.
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_FLOAT_EQ(Px(image.get(), x, y)[c], RampAt(float(x), float(y), c))
                    << x << "," << y << " channel " << c;
            }
        }
    }
    // The mirrored edge bends the ramp: the first column does not come back.
    EXPECT_NE(Px(image.get(), 0, 16)[0], RampAt(0.0f, 16.0f, 0));
}

// kScaleSkipVertical keeps the single row, so each case shows one horizontal pass: 4 samples down
// to 2, or 2 up to 4. The half-update case expects exactly twice the two-tap values, and
// predict-only leaves the even samples as they were.
TEST(Scale2x, LiftingStepsByType) {
    const struct {
        int type;
        int up;
        std::vector<float> in, out;
    } cases[] = {
        {SCALE_NEAREST, 0, {1, 8, 3, 5}, {1, 3}},
        {SCALE_TWO_TAP, 0, {0, 8, 0, 0}, {4, 2}},
        {SCALE_TWO_TAP_HALF_UPDATE, 0, {0, 8, 0, 0}, {8, 4}},
        {SCALE_TWO_TAP_PREDICT_ONLY, 0, {0, 8, 0, 0}, {0, 0}},
        {SCALE_FOUR_TAP, 0, {0, 0, 16, 0, 0, 0, 0, 0}, {-4, 11.75f, -2, 0.25f}},
        {SCALE_MIN_OR_MAX, 0, {1, 8, 3, 5}, {1, 3}},
        {SCALE_NEAREST, 1, {4, 2}, {4, 4, 2, 2}},
        {SCALE_TWO_TAP, 1, {4, 2}, {4, 3, 2, 2}},
        {SCALE_TWO_TAP_PREDICT_ONLY, 1, {4, 2}, {4, 3, 2, 2}},
        {SCALE_FOUR_TAP, 1, {4, 2}, {4, 3.125f, 2, 1.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.up ? " up" : " down"));
        // Capacity 8 leaves room for the up cases to grow from 2 samples to 4.
        FloatPtr image = Row(c.in, 8);
        EXPECT_EQ(ScaleImage2x(image.get(), c.type | kScaleSkipVertical, c.up, nullptr, 0), 1);
        EXPECT_EQ(Channel0(image.get()), c.out);
        EXPECT_EQ(image->height, 1);
    }
}

TEST(Scale2x, WrappedEdgesReachAcrossTheLine) {
    const std::vector<float> spike = {0, 0, 0, 0, 0, 0, 0, 8};
    FloatPtr mirrored = Row(spike, 8);
    FloatPtr wrapped = Row(spike, 8);
    const int flags = SCALE_TWO_TAP | kScaleSkipVertical;
    ASSERT_EQ(ScaleImage2x(mirrored.get(), flags, 0, nullptr, 0), 1);
    // The last argument 1 joins the ends of the line. The mirrored row keeps 0 at its first sample
    // because, there, the spike borders only sample 6.
    ASSERT_EQ(ScaleImage2x(wrapped.get(), flags, 0, nullptr, 1), 1);
    // The spike is detail predicted from samples 6 and 0 when wrapped, and its
    // update reaches sample 0 as well as sample 6.
    EXPECT_EQ(Channel0(mirrored.get()), (std::vector<float>{0, 0, 0, 2}));
    EXPECT_EQ(Channel0(wrapped.get()), (std::vector<float>{2, 0, 0, 2}));
}

TEST(Scale2x, FlagsMaskAndRefusals) {
    // Only the vertical pass.
    FloatPtr image = Ramp(6, 8);
    ASSERT_EQ(ScaleImage2x(image.get(), SCALE_NEAREST | kScaleSkipHorizontal, 0, nullptr, 0), 1);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 4);
    // The vertical pass alone, with nearest, keeps the even rows, so output row 3 holds input row
    // 6.
    EXPECT_EQ(Px(image.get(), 5, 3)[0], RampAt(5, 6, 0));

    // The mask leaves rows 1 and 4 out of the horizontal pass (six rows: a group of
    // four lines and a short one).
    FloatPtr masked = Ramp(4, 6);
    const uint8_t mask[6] = {1, 0, 1, 1, 0, 1};
    ASSERT_EQ(ScaleImage2x(masked.get(), SCALE_NEAREST | kScaleSkipVertical, 0, mask, 0), 1);
    EXPECT_EQ(masked->width, 2);
    for (int y = 0; y < 6; ++y) {
        // A row whose mask is 0 is skipped by the pass, so its pixel 1 still holds the input's
        // pixel 1. The width still becomes 2.
        const float expected = mask[y] ? RampAt(2, float(y), 0) : RampAt(1, float(y), 0);
        EXPECT_EQ(Px(masked.get(), 1, y)[0], expected) << "row " << y;
    }

    // Sizes that cannot be halved or doubled leave the image alone.
    FloatPtr odd = Ramp(5, 4);
    // A width of 5 cannot be halved, so the call is refused. With the horizontal pass skipped,
    // only the height of 4 matters, and the call succeeds.
    EXPECT_EQ(ScaleImage2x(odd.get(), SCALE_TWO_TAP, 0, nullptr, 0), 0);
    EXPECT_EQ(odd->width, 5);
    EXPECT_EQ(ScaleImage2x(odd.get(), SCALE_TWO_TAP | kScaleSkipHorizontal, 0, nullptr, 0), 1);
    FloatPtr full = Ramp(4, 4);
    // The 4 x 4 allocation has no spare room for 8 x 8, so doubling is refused and the pixels stay
    // put.
    EXPECT_EQ(ScaleImage2x(full.get(), SCALE_TWO_TAP, 1, nullptr, 0), 0);  // no room
    EXPECT_EQ(full->width, 4);
    EXPECT_EQ(Px(full.get(), 3, 3)[0], RampAt(3, 3, 0));
}

TEST(Scale2x, InvalidTypeWritesItsMessageAndLeavesTheImage) {
    FloatPtr image = Ramp(4, 4);
    // The copy keeps the original pixels, so the image can be compared after both refused calls.
    FloatPtr before(CopyFloatImage(image.get()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScaleImage2x(image.get(), 6, 0, nullptr, 0), 0);
    // ScaleImageBy prints the same message as ScaleImage2x when the type is unknown.
    EXPECT_EQ(ScaleImageBy(image.get(), 4, 0xFF, 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid Interpolation type for 2x scale\n"
              "Invalid Interpolation type for 2x scale\n");
    EXPECT_EQ(image->width, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Channel0(image.get(), y), Channel0(before.get(), y));
    }
}

TEST(Scale2x, MultiLevelScaling) {
    FloatPtr image = Ramp(64, 64);
    // A factor of 4 takes 64 to 16, so each remaining pixel sits at four times its coordinates on
    // the plane.
    ASSERT_EQ(ScaleImageBy(image.get(), 4, SCALE_FOUR_TAP, 0, 0), 1);
    ASSERT_EQ(image->width, 16);
    ASSERT_EQ(image->height, 16);
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            ASSERT_FLOAT_EQ(Px(image.get(), x, y)[1], RampAt(4.0f * x, 4.0f * y, 1));
        }
    }
    ASSERT_EQ(ScaleImageBy(image.get(), 4, SCALE_FOUR_TAP, 1, 0), 1);
    ASSERT_EQ(image->width, 64);
    EXPECT_FLOAT_EQ(Px(image.get(), 30, 33)[2], RampAt(30, 33, 2));

    // Factors of 3 and 16 are both refused on this 64 x 64 image.
    EXPECT_EQ(ScaleImageBy(image.get(), 3, SCALE_FOUR_TAP, 0, 0), 0);
    EXPECT_EQ(ScaleImageBy(image.get(), 16, SCALE_FOUR_TAP, 0, 0), 0);
    FloatPtr small = Ramp(12, 8);  // 12 is not a multiple of 8
    EXPECT_EQ(ScaleImageBy(small.get(), 8, SCALE_TWO_TAP, 0, 0), 0);
    EXPECT_EQ(small->width, 12);

    // Type 5 keeps the lowest sample of each 4 x 4 cell (the ramp rises to the right
    // and down, so the cell's top-left one).
    FloatPtr cells = Ramp(8, 8);
    // (6, 5) lies in the cell of pixels 4..7 x 4..7, which becomes pixel (1, 1). Its -100 is that
    // cell's minimum.
    Px(cells.get(), 6, 5)[0] = -100.0f;
    ASSERT_EQ(ScaleImageBy(cells.get(), 4, SCALE_MIN_OR_MAX, 0, 0), 1);
    ASSERT_EQ(cells->width, 2);
    EXPECT_EQ(Px(cells.get(), 0, 0)[0], RampAt(0, 0, 0));
    EXPECT_EQ(Px(cells.get(), 1, 0)[3], RampAt(4, 0, 3));
    EXPECT_EQ(Px(cells.get(), 1, 1)[0], -100.0f);

    testing::internal::CaptureStderr();
    EXPECT_EQ(ScaleImageBy(cells.get(), 2, SCALE_MIN_OR_MAX, 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!! You can't use LinearMinOrMax to scale up!!!\n");
    EXPECT_EQ(cells->width, 2);
}

TEST(Scale2x, LinearMinOrMaxKeepsTheLowerOrTheUpperSample) {
    // Two pairs of samples of four channels.
    const std::vector<float> line = {1, 5, 2, 9, 3, 0, 8, 4,  //
                                     7, 7, 7, 7, 6, 8, 6, 8};
    std::vector<float> first = line;
    // With the last argument 0, each channel keeps the smaller value of its pair, and the result
    // is written to the pair's first slot. For example, {1,5,2,9} and {3,0,8,4} give {1,0,2,4}.
    ASSERT_EQ(LinearMinOrMax(first.data(), 4, 0, 0), 1);
    EXPECT_EQ(std::vector<float>(first.begin(), first.begin() + 4),
              (std::vector<float>{1, 0, 2, 4}));
    EXPECT_EQ(std::vector<float>(first.begin() + 8, first.begin() + 12),
              (std::vector<float>{6, 7, 6, 7}));
    std::vector<float> second = line;
    // With the last argument 1, the expected values are whole samples of the pair rather than a
    // mix of channels.
    ASSERT_EQ(LinearMinOrMax(second.data(), 4, 0, 1), 1);
    EXPECT_EQ(std::vector<float>(second.begin(), second.begin() + 4),
              (std::vector<float>{1, 5, 2, 9}));
    EXPECT_EQ(std::vector<float>(second.begin() + 8, second.begin() + 12),
              (std::vector<float>{6, 8, 6, 8}));

    std::vector<float> unchanged = line;
    testing::internal::CaptureStderr();
    // Direction 1 is refused with the message, and the line is left untouched.
    EXPECT_EQ(LinearMinOrMax(unchanged.data(), 4, 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!! You can't use LinearMinOrMax to scale up!!!\n");
    EXPECT_EQ(unchanged, line);
}
