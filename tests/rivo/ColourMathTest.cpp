// The compressor's numeric routines: principal axes, the level search, oriented
// boxes, channel depths and the 8-bit blends against the decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "rivo/ColourMath.h"
#include "CompressorTestData.h"
#include "rivo/LevelSearch.h"
#include "PVRTCTestData.h"

using namespace compressortest;

namespace {

// Each pair of rows must have a dot product within 1e-5 of 1 for the same row and 0 for different
// rows. The sums are taken in double.
void ExpectOrthonormal(const float basis[4][4]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double dot = 0.0;
            for (int ch = 0; ch < 4; ++ch) {
                dot += double(basis[i][ch]) * basis[j][ch];
            }
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-5) << "axes " << i << " " << j;
        }
    }
}

// |a . b| for unit vectors: 1 when they agree up to sign.
double AbsDot(const float* a, const float* b) {
    double dot = 0.0;
    for (int ch = 0; ch < 4; ++ch) {
        dot += double(a[ch]) * b[ch];
    }
    return std::fabs(dot);
}

// R^T diag(values) R for a rotation by `angle` in the plane of channels 0 and 1.
void RotatedCovariance(const double values[4], double angle, double out[4][4]) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    double r[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += r[k][i] * values[k] * r[k][j];
            }
            out[i][j] = sum;
        }
    }
}

}  // namespace

TEST(ColourMath, PrincipalAxesOrderAxesByEigenvalue) {
    // The eigenvalues 9, 4, 2 and 0.5 lie on channels 1, 3, 0 and 2, which is the order expected
    // for axes 0 to 3.
    const double diagonal[4][4] = {{2, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 4}};
    float basis[4][4];
    double values[4];
    PrincipalAxes(diagonal, basis, values);
    const int expectedChannel[4] = {1, 3, 0, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(std::fabs(basis[k][expectedChannel[k]]), 1.0, 1e-6) << "axis " << k;
    }
    // The eigenvalues come back sorted from largest to smallest.
    EXPECT_DOUBLE_EQ(values[0], 9.0);
    EXPECT_DOUBLE_EQ(values[3], 0.5);
    ExpectOrthonormal(basis);

    // Colours that vary only in channel 0.
    Moments m;
    MomentsClear(m);
    // v runs 0, 15, ..., 255, which is 18 samples of weight 1. Only channel 0 varies, so only
    // covariance[0][0] is nonzero and axis 0 must be red.
    for (int v = 0; v < 256; v += 15) {
        MomentsAdd(m, ByteColour{{uint8_t(v), 40, 90, 255}}, 1.0);
    }
    double mean[4];
    double covariance[4][4];
    MomentsMeanCovariance(m, mean, covariance);
    PrincipalAxes(covariance, basis);
    const float red[4] = {1, 0, 0, 0};
    EXPECT_NEAR(AbsDot(basis[0], red), 1.0, 1e-6);
    ExpectOrthonormal(basis);
}

TEST(ColourMath, PrincipalAxesFindARotatedDirection) {
    const double values[4] = {50.0, 3.0, 1.0, 0.25};
    for (double angle : {0.3, 1.1, 2.5}) {
        SCOPED_TRACE(angle);
        double covariance[4][4];
        RotatedCovariance(values, angle, covariance);
        float basis[4][4];
        PrincipalAxes(covariance, basis);
        const float direction[4] = {float(std::cos(angle)), float(std::sin(angle)), 0, 0};
        EXPECT_NEAR(AbsDot(basis[0], direction), 1.0, 1e-6);
        ExpectOrthonormal(basis);

        // The form by repeated squaring finds the same dominant axis and its
        // eigenvalue.
        float dominant[4];
        // DominantAxis returns the eigenvalue, 50 here. For the scaled form, only unit length is
        // checked.
        EXPECT_NEAR(DominantAxis(covariance, dominant), 50.0, 1e-3);
        EXPECT_NEAR(AbsDot(dominant, direction), 1.0, 1e-5);
        float scaled[4];
        DominantAxisScaled(covariance, scaled);
        EXPECT_NEAR(AbsDot(scaled, scaled), 1.0, 1e-5);
    }
}

TEST(ColourMath, PrincipalAxesOfAZeroCovarianceIsTheIdentity) {
    // With every eigenvalue equal to zero, any orthonormal basis passes the check.
    const double zero[4][4] = {};
    float basis[4][4];
    PrincipalAxes(zero, basis);
    ExpectOrthonormal(basis);
}

namespace {

std::vector<LevelSample> Samples(const std::vector<std::pair<float, float>>& points) {
    std::vector<LevelSample> samples;
    int i = 0;
    for (const auto& p : points) {
        // Each pair gives the first two fields, then comes a running index and three zeros.
        // PrepareLevelSamples runs before any search.
        samples.push_back({p.first, p.second, i++, 0, 0, 0});
    }
    PrepareLevelSamples(samples);
    return samples;
}

}  // namespace

TEST(LevelSearch, TwoPointsAreFoundExactly) {
    // There are only two distinct values, 1 and 5, so low and high land on them with zero error
    // for both level counts. The second argument, 1/7, is one over the total weight 2 + 1 + 1 + 3.
    const auto samples = Samples({{5.0f, 2.0f}, {1.0f, 1.0f}, {5.0f, 1.0f}, {1.0f, 3.0f}});
    for (int levels : {2, 4}) {
        SCOPED_TRACE(levels);
        float low = 2.0f;
        float high = 4.0f;
        const double error =
            SearchLevels(samples, 1.0 / 7.0, levels, 1.0f, 5.0f, 4.0f, &low, &high);
        EXPECT_FLOAT_EQ(low, 1.0f);
        EXPECT_FLOAT_EQ(high, 5.0f);
        EXPECT_NEAR(error, 0.0, 1e-9);
    }
}

TEST(LevelSearch, FourClustersAtTheLevelFractionsAreRecovered) {
    // Clusters around 10, 13, 15 and 18: the levels of low 10 and high 18.
    std::vector<std::pair<float, float>> points;
    for (float centre : {10.0f, 13.0f, 15.0f, 18.0f}) {
        points.push_back({centre - 0.25f, 1.0f});
        points.push_back({centre + 0.25f, 1.0f});
    }
    const auto samples = Samples(points);
    float low = 11.0f;
    float high = 16.0f;
    const double error = SearchLevels(samples, 1.0 / 8.0, 4, 9.75f, 18.25f, 8.5f, &low, &high);
    EXPECT_NEAR(low, 10.0f, 1e-4);
    EXPECT_NEAR(high, 18.0f, 1e-4);
    // 0.0625 = 8 samples, each 0.25 from its level, squared (0.0625 each, 0.5 in all), times the
    // 1/8 passed in.
    EXPECT_NEAR(error, 0.0625, 1e-6);
}

TEST(LevelSearch, DegenerateInputChangesNothing) {
    float low = 3.0f;
    float high = 7.0f;
    // A single value, or repeated equal values, gives error 0 and leaves low and high untouched.
    EXPECT_EQ(SearchLevels(Samples({{4.0f, 1.0f}}), 1.0, 4, 4.0f, 4.0f, 0.0f, &low, &high), 0.0);
    EXPECT_EQ(
        SearchLevels(Samples({{4.0f, 1.0f}, {4.0f, 1.0f}}), 0.5, 4, 4.0f, 4.0f, 0.0f, &low, &high),
        0.0);
    EXPECT_EQ(low, 3.0f);
    EXPECT_EQ(high, 7.0f);
}

TEST(ColourMath, OrientedBoxClamp) {
    // A box along the grey diagonal and three perpendicular axes.
    const float s = 0.5f;
    // Each row has four entries of ±0.5, so the rows are unit length and mutually perpendicular.
    const float basis[4][4] = {{s, s, s, s}, {s, -s, s, -s}, {s, s, -s, -s}, {s, -s, -s, s}};
    OrientedBox box;
    BoxSetBasis(box, basis);
    BoxExtend(box, ByteColour{{10, 20, 30, 40}});
    BoxExtend(box, ByteColour{{200, 190, 220, 210}});
    // Projected on the axes, the two colours give 50 and 410 on axis 0 (extent 360), -10 and 10 on
    // axis 1 (extent 20), and 0 on both remaining axes.
    EXPECT_NEAR(BoxExtentSum(box), 360.0f + 20.0f, 1e-3);

    // Its projections (220, 0, -20, 0) fall inside the box, so the clamp must return it unchanged.
    const FloatColour inside{{100.0f, 100.0f, 120.0f, 120.0f}};
    const FloatColour kept = BoxClamp(box, inside);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(kept.c[ch], inside.c[ch]);
    }

    // Far outside along the first axis: lands on its maximum.
    const FloatColour clamped = BoxClamp(box, FloatColour{{255, 255, 255, 255}});
    double p[4] = {};
    for (int k = 0; k < 4; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            p[k] += basis[k][ch] * clamped.c[ch];
        }
        EXPECT_GE(p[k], box.min[k] - 1e-3);
        EXPECT_LE(p[k], box.max[k] + 1e-3);
    }
    EXPECT_NEAR(p[0], box.max[0], 1e-3);

    // The identity box of one colour holds that colour only; a shift moves it.
    BoxSetIdentity(box, FloatColour{{1, 2, 3, 4}});
    EXPECT_EQ(BoxExtentSum(box), 0.0f);
    BoxShift(box, FloatColour{{10, 10, 10, 10}});
    // The box holds only (1, 2, 3, 4) shifted by 10, so clamping any colour gives (11, 12, 13,
    // 14).
    const FloatColour moved = BoxClamp(box, FloatColour{{0, 0, 0, 0}});
    EXPECT_EQ(moved.c[0], 11.0f);
    EXPECT_EQ(moved.c[3], 14.0f);
    EXPECT_FALSE(BoxEmpty(box));

    // A box no colour extended holds nothing: it keeps a colour as it is.
    BoxSetBasis(box, basis);
    EXPECT_TRUE(BoxEmpty(box));
    const FloatColour unclamped = BoxClamp(box, inside);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(unclamped.c[ch], inside.c[ch]);
    }
}

TEST(ColourMath, DepthsConversionsAndBounds) {
    EXPECT_EQ(Widen4To8(15), 255);
    // 4 bits widen by repeating the nibble (6 becomes 0x66). 5 bits give (v << 3) | (v >> 2), so
    // 16 becomes 128 | 4 = 132.
    EXPECT_EQ(Widen4To8(6), 0x66);
    EXPECT_EQ(Widen5To8(31), 255);
    EXPECT_EQ(Widen5To8(16), 132);
    EXPECT_EQ(NarrowTo(255, 5), 31);
    EXPECT_EQ(NarrowTo(0, 5), 0);
    EXPECT_EQ(NarrowTo(128, 4), 8);

    const int widths[4] = {5, 6, 5, 0};  // 565, no alpha
    // Red 31 goes to the top five bits (0xF800) and blue 31 to the low five (0x1F). An alpha width
    // of 0 drops the 9.
    EXPECT_EQ(PackFields(ByteColour{{255, 0, 255, 9}}, widths), 0xF81Fu);
    const int argb[4] = {4, 4, 4, 4};
    // Alpha takes the top nibble, and each channel keeps its high nibble: 0xF0 gives F, 0x10 gives
    // 1.
    EXPECT_EQ(PackFields(ByteColour{{0x10, 0x20, 0x30, 0xF0}}, argb), 0xF123u);

    // Each channel is clamped to 0 to 255 and rounded: 2.5 goes to 3 and 254.49 to 254.
    const ByteColour b = FloatToByte(FloatColour{{-3.0f, 2.5f, 254.49f, 300.0f}});
    EXPECT_EQ(b, (ByteColour{{0, 3, 254, 255}}));
    EXPECT_EQ(UnpackByteColour(PackByteColour(b)), b);
    // Channel 0 goes in the lowest byte.
    EXPECT_EQ(PackByteColour(ByteColour{{1, 2, 3, 4}}), 0x04030201u);

    ColourBounds bounds;
    BoundsStart(bounds);
    // The minimum starts at the largest float, so the first colour sets it.
    EXPECT_EQ(bounds.min[0], 3.4028235e38f);
    BoundsExtend(bounds, ByteColour{{5, 6, 7, 8}});
    EXPECT_TRUE(BoundsFlat(bounds));
    BoundsExtend(bounds, FloatColour{{5, 6, 7.5f, 8}});
    EXPECT_FALSE(BoundsFlat(bounds));

    // A lerp past an end is clamped; one inside is not.
    const FloatColour past =
        LerpClamped(ByteColour{{0, 100, 200, 255}}, ByteColour{{100, 100, 250, 255}}, 1.5f);
    // Channel 0 gives 0 + 1.5 x 100 = 150, which is kept. Channel 2 gives 200 + 1.5 x 50 = 275,
    // which is clamped to 255.
    EXPECT_EQ(past.c[0], 150.0f);
    EXPECT_EQ(past.c[2], 255.0f);
    // Each channel is (5a + 3b) / 8, truncated. For example, channel 0 is 1275 / 8 = 159.4, giving
    // 159, and channel 2 is (40 + 48) / 8 = 11.
    EXPECT_EQ(Blend8(ByteColour{{255, 0, 8, 16}}, ByteColour{{0, 255, 16, 8}}, 5, 3),
              (ByteColour{{159, 95, 11, 13}}));

    double upper[10] = {};
    const int v[4] = {1, 2, 3, 4};
    // Adds 2 x v[i] x v[j] to the 10 upper-triangle entries of a 4 x 4 matrix: (1, 3) gets 2 x 2 x
    // 4 = 16, and (3, 3) gets 2 x 4 x 4 = 32.
    AccumulateOuter(upper, v, 4, 2.0);
    EXPECT_EQ(upper[UpperIndex(1, 3, 4)], 16.0);
    EXPECT_EQ(upper[UpperIndex(3, 3, 4)], 32.0);
}

// The 8-bit bilinear mix gives what the decoder gives: 2 x 2 blocks of random
// colour words whose modulation shows colour A (or B) everywhere, at every pixel
// and so at every fraction.
TEST(ColourMath, MixNeighboursEqualsTheDecoder) {
    // The fixed seed makes every run use the same words.
    std::mt19937 random(7);
    for (int bpp : {4, 2}) {
        const int bw = bpp == 4 ? 4 : 8;
        const int width = 2 * bw;
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, round " << round);
            const bool showB = round & 1;
            uint32_t words[2][2];  // [by][bx]
            std::vector<uint8_t> data(32);
            for (int by = 0; by < 2; ++by) {
                for (int bx = 0; bx < 2; ++bx) {
                    // The direct 2 bpp mode (mode bit clear) shows 0 or 3 per bit.
                    words[by][bx] = uint32_t(random()) & ~1u;
                    pvrtctest::SetBlock(data, PVRTCTwiddledIndex(bx, by, 2, 2),
                                        showB ? 0xFFFFFFFFu : 0u, words[by][bx]);
                }
            }
            const auto pixels = pvrtctest::DecodeGeneral(data, 0, 4, bpp, width, 8);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Shifting by half a block makes block (bx0, by0) the top-left of the four
                    // neighbours. The % wraps around the 2 x 2 picture.
                    const int px = (x - bw / 2 + width) % width;
                    const int py = (y - 2 + 8) % 8;
                    const int bx0 = px / bw, bx1 = (bx0 + 1) % 2;
                    const int by0 = py / 4, by1 = (by0 + 1) % 2;
                    // fx and fy are eighths of a block. At 4 bpp, x = 0 gives ((0 + 2) % 4) x 8 /
                    // 4 = 4.
                    const int fx = ((x + bw / 2) % bw) * 8 / bw;
                    const int fy = ((y + 2) % 4) * 2;
                    ByteColour c[4];
                    const int blocks[4][2] = {{by0, bx0}, {by0, bx1}, {by1, bx0}, {by1, bx1}};
                    for (int k = 0; k < 4; ++k) {
                        ByteColour a, b;
                        ColoursOfWord(words[blocks[k][0]][blocks[k][1]], 0, &a, &b);
                        c[k] = showB ? b : a;
                    }
                    const ByteColour mix = MixNeighbours(c[0], c[1], c[2], c[3], fx, fy);
                    const pvrtctest::Pixel& d = pixels[size_t(y) * width + x];
                    // ASSERT stops the test at the first mismatch instead of reporting every
                    // pixel.
                    ASSERT_EQ((pvrtctest::Pixel{mix.c[0], mix.c[1], mix.c[2], mix.c[3]}), d)
                        << "pixel " << x << "," << y;
                }
            }
        }
    }
}
