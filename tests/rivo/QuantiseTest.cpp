// Quantisation of channels, alphas, pairs and single colours into what the block
// format holds.
#include <gtest/gtest.h>

#include "CompressorTestData.h"
#include "rivo/Quantise.h"

namespace {

using compressortest::C;

FloatColour F(float r, float g, float b, float a) {
    return {{r, g, b, a}};
}

ByteColour Decoded(ByteColour a, ByteColour b, int w) {
    ByteColour out;
    for (int ch = 0; ch < 4; ++ch) {
        out.c[ch] = uint8_t((a.c[ch] * (8 - w) + b.c[ch] * w) >> 3);
    }
    return out;
}

// The least distance of `target` to the pair's colours at the standard weights.
int BestShownDistance(ByteColour a, ByteColour b, ByteColour target) {
    int best = 1 << 30;
    for (int w : {0, 3, 5, 8}) {
        best = std::min(best, Distance2(Decoded(a, b, w), target));
    }
    return best;
}

}  // namespace

TEST(Quantise, ChannelsAndAlphas) {
    EXPECT_EQ(QuantiseChannel(128, 5, false), 132);
    EXPECT_EQ(QuantiseChannel(125, 5, false), 123);
    EXPECT_EQ(QuantiseChannel(300, 5, false), 255);
    EXPECT_EQ(QuantiseChannel(-4, 4, true), 0);
    // 5-bit codes 15 and 16 widen to 123 and 132: 127.5 lies halfway.
    EXPECT_EQ(QuantiseChannel(127.5f, 5, false), 123);
    EXPECT_EQ(QuantiseChannel(127.5f, 5, true), 132);
    // 4-bit and 3-bit codes widen through 5 bits as the decoder does.
    EXPECT_EQ(QuantiseChannel(200, 4, false), 206);
    EXPECT_EQ(QuantiseChannel(120, 3, false), 107);
    EXPECT_EQ(QuantiseChannel(254, 3, false), 255);

    EXPECT_EQ(QuantiseAlpha(250, 0), 255);
    EXPECT_EQ(QuantiseAlpha(100, 0), 102);
    EXPECT_EQ(QuantiseAlpha(60, 1), 51);
    EXPECT_EQ(QuantiseAlpha(0, 1), 0);
    EXPECT_EQ(QuantiseTranslucentAlpha(255, 0), 238);
    EXPECT_EQ(QuantiseTranslucentAlpha(255, 1), 255);
}

TEST(Quantise, PairsByDistance) {
    const struct {
        const char* name;
        FloatColour a, b;
        int variant;
        ByteColour expectedA, expectedB;
    } exact[] = {
        // Far apart: each channel on its own, ties outward.
        {"opaque", F(10, 100, 200, 255), F(250, 30, 60, 255), 0, C(8, 99, 206, 255),
         C(247, 33, 57, 255)},
        {"translucent", F(40, 80, 120, 100), F(200, 160, 20, 60), 0, C(33, 82, 107, 102),
         C(206, 156, 16, 68)},
        {"translucent, variant", F(40, 80, 120, 100), F(200, 160, 20, 60), 1, C(33, 82, 107, 102),
         C(206, 156, 16, 51)},
        // One opaque colour: alone it stays opaque, under the variant both are
        // translucent.
        {"mixed", F(40, 80, 120, 255), F(200, 160, 20, 60), 0, C(41, 82, 115, 255),
         C(206, 156, 16, 68)},
        {"mixed, variant", F(40, 80, 120, 255), F(200, 160, 20, 60), 1, C(33, 82, 107, 238),
         C(206, 156, 16, 51)},
    };
    for (const auto& c : exact) {
        SCOPED_TRACE(c.name);
        ByteColour a;
        ByteColour b;
        QuantisePair(c.a, c.b, c.variant, &a, &b);
        EXPECT_EQ(a, c.expectedA);
        EXPECT_EQ(b, c.expectedB);
    }

    // Close colours (one colour, or an extended pair): the pair is representable and
    // shows both colours closely at the standard weights.
    const struct {
        const char* name;
        FloatColour a, b;
        int variant;
        int bound;
    } close[] = {
        {"one colour", F(100, 100, 100, 255), F(101, 100, 100, 255), 0, 2},
        {"one colour, translucent", F(90, 60, 30, 120), F(90, 61, 30, 120), 1, 80},
        {"extended", F(100, 100, 100, 255), F(104, 102, 100, 255), 0, 12},
        {"extended, translucent", F(100, 140, 60, 136), F(104, 144, 62, 136), 0, 80},
    };
    for (const auto& c : close) {
        SCOPED_TRACE(c.name);
        ByteColour a;
        ByteColour b;
        QuantisePair(c.a, c.b, c.variant, &a, &b);
        ByteColour ra = a;
        ByteColour rb = b;
        MakePairRepresentable(&ra, &rb, c.variant);
        EXPECT_EQ(ra, a);
        EXPECT_EQ(rb, b);
        EXPECT_LE(BestShownDistance(a, b, FloatToByte(c.a)), c.bound);
        EXPECT_LE(BestShownDistance(a, b, FloatToByte(c.b)), c.bound);
    }
}

// Every case of every table holds its pair's error against the target, and no pair
// the case allows does better.
TEST(Quantise, PairTablesHoldTheBestPairOfEachCase) {
    for (int kind = 0; kind < 7; ++kind) {
        int valuesA[32];
        int valuesB[32];
        int countA;
        int countB;
        PairKindValues(kind, false, valuesA, &countA);
        PairKindValues(kind, true, valuesB, &countB);
        const bool sameDepth = countA == countB;
        for (int which = 0; which < 8; ++which) {
            const int w = kPairCaseWeight[which];
            for (int t = 0; t < 256; ++t) {
                const PairCase& pc = PairTableCase(kind, t, which);
                const int decoded = (pc.a * (8 - w) + pc.b * w) >> 3;
                const int error = (decoded - t) * (decoded - t);
                ASSERT_EQ(pc.error, std::min(error, 255)) << kind << " " << which << " " << t;
                // The least error of every pair the case allows.
                int best = 1 << 30;
                int bestA = -1;
                int bestB = -1;
                for (int ia = 0; ia < countA; ++ia) {
                    for (int ib = 0; ib < countB; ++ib) {
                        if (which >= 5 &&
                            (valuesA[ia] > valuesB[ib] || (sameDepth && std::abs(ia - ib) > 1))) {
                            continue;
                        }
                        const int d = (valuesA[ia] * (8 - w) + valuesB[ib] * w) >> 3;
                        if ((d - t) * (d - t) < best) {
                            best = (d - t) * (d - t);
                            bestA = valuesA[ia];
                            bestB = valuesB[ib];
                        }
                    }
                }
                ASSERT_GE(best, error)
                    << kind << " " << which << " " << t << ": " << bestA << "," << bestB;
            }
        }
    }
}

TEST(Quantise, SingleColours) {
    // A grey the format holds is shown exactly; one between its codes is shown by a
    // blend, which the second form makes with colour A at or below colour B.
    for (int grey : {132, 128}) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(testing::Message() << grey << " form " << which);
            ByteColour a;
            ByteColour b;
            const ByteColour target = C(grey, grey, grey, 255);
            const int value = QuantiseSingleColour(target, kStandardWeights, 0, which, &a, &b);
            const int w[4] = {0, 3, 5, 8};
            EXPECT_LE(Distance2(Decoded(a, b, w[value]), target), grey == 132 ? 0 : 3);
            if (grey == 128) {
                EXPECT_TRUE(value == 1 || value == 2) << value;
            }
            if (which == 1 && (value == 1 || value == 2)) {
                for (int ch = 0; ch < 3; ++ch) {
                    EXPECT_LE(a.c[ch], b.c[ch]);
                }
            }
        }
    }
    // Punch-through weights show a blend at 4 eighths (100 is not reachable: the
    // nearest in each channel is one off).
    ByteColour a;
    ByteColour b;
    const ByteColour target = C(100, 100, 100, 255);
    const int value = QuantiseSingleColour(target, kPunchThroughWeights, 0, 0, &a, &b);
    const int w = value == 1 ? 4 : value == 3 ? 8 : 0;
    EXPECT_LE(Distance2(Decoded(a, b, w), target), 3);
    // A translucent colour takes translucent forms.
    QuantiseSingleColour(C(90, 60, 30, 120), kStandardWeights, 1, 0, &a, &b);
    EXPECT_LT(a.c[3], 255);
    EXPECT_EQ(b.c[3] % 17, 0);
    EXPECT_EQ((b.c[3] / 17) % 2, 1);  // the variant's odd colour-B alpha
}
