// Blending records, candidate colours against the decoder, the modulation choice
// and the evaluation totals.
#include <gtest/gtest.h>

#include <random>

#include "rivo/Blending.h"
#include "CompressorTestData.h"
#include "rivo/Evaluate.h"
#include "PVRTCTestData.h"

using namespace compressortest;

namespace {

// Colour-word bits of a mode: the mode bit (bit 0) and the hard flag (bit 15).
uint32_t ModeBits(int mode) {
    uint32_t bits = 0;
    if (IsTwoBppMode(mode) ? Interpolation(mode) != 0 : IsPunchThroughMode(mode)) {
        bits |= 1u;
    }
    if (IsHardMode(mode)) {
        bits |= 1u << 15;
    }
    return bits;
}

// A 2 bpp modulation word showing `value` at every stored pixel, with the bits of
// the interpolation of `mode`.
uint32_t TwoBppModulation(int mode, int value) {
    uint32_t m = uint32_t(value) * 0x55555555u;
    switch (Interpolation(mode)) {
        case 0:
            return value == 3 ? 0xFFFFFFFFu : 0u;
        case 1:
            return m & ~1u;
        case 2:
            return (m | 1u) & ~(1u << 20);
        default:
            return m | 1u | (1u << 20);
    }
}

// The colour-word bits that hold the 16 extra modulation bits of the one- and
// two-channel layouts (extra bits 0-13 in bits 1-14, 14 and 15 in bits 16 and 17).
constexpr uint32_t kExtraBitsOfWord = 0x00037FFEu;

// 3 x 3 blocks of random colour words in `mode` (in the layout of `channels`), laid
// out row by row, and the neighbourhood of the centre block made from them.
struct ThreeByThree {
    uint32_t words[9];
    Neighbourhood nb;
    int channels;

    ThreeByThree(std::mt19937& random, int mode, int variant, int channels = 4)
        : channels(channels) {
        for (int k = 0; k < 9; ++k) {
            words[k] = (uint32_t(random()) & ~(1u | (1u << 15))) | ModeBits(mode);
            if (channels == 4) {
                ColoursOfWord(words[k], variant, &nb.a[k], &nb.b[k]);
            } else {
                words[k] &= ~kExtraBitsOfWord;
                ColoursOfChannelWord(words[k], channels, &nb.a[k], &nb.b[k]);
            }
            nb.mode[k] = mode;
            nb.self[k] = k == 4;
        }
    }

    // Every block stores the modulation word and the 16 extra bits `extra`.
    std::vector<pvrtctest::Pixel> Decode(int bpp, int variant, uint32_t modulation,
                                         uint32_t extra = 0) const {
        std::vector<uint8_t> data(9 * 8);
        const uint32_t extraInWord = ((extra & 0x3FFFu) << 1) | (((extra >> 14) & 3u) << 16);
        for (int k = 0; k < 9; ++k) {
            pvrtctest::SetBlock(data, size_t(k), modulation, words[k] | extraInWord);
        }
        const int bw = bpp == 4 ? 4 : 8;
        return pvrtctest::DecodeGeneral(data, variant, channels, bpp, 3 * bw, 12, 1, 1);
    }
};

// The modulation word and the extra bits that show `value` at every stored pixel of
// a block in `mode` of the one- and two-channel layouts: at 4 bpp the value's low
// bits and its third bit at every pixel; at 2 bpp direct the group code of `value`
// for all eight groups, interpolated the value at every stored pixel.
void ChannelModulation(int bpp, int mode, int value, uint32_t* modulation, uint32_t* extra) {
    if (bpp == 4) {
        *modulation = uint32_t(value & 3) * 0x55555555u;
        *extra = (value & 4) ? 0xFFFFu : 0u;
    } else if (Interpolation(mode) == 0) {
        uint64_t stream = 0;
        for (int g = 0; g < 8; ++g) {
            stream |= uint64_t(value << 3) << (6 * g);
        }
        *modulation = uint32_t(stream);
        *extra = uint32_t(stream >> 32);
    } else {
        *modulation = uint32_t(value) * 0x55555555u;
        *extra = 0;
    }
}

}  // namespace

// For the centre block of 3 x 3 blocks all in the tried mode, every candidate of
// every window pixel is what the decoder shows there when that value is stored.
TEST(Blending, CandidatesEqualTheDecoder) {
    std::mt19937 random(11);
    const struct {
        int bpp;
        int variant;
        int channels;
        std::vector<int> modes;
    } cases[] = {
        {4, 0, 4, {0, 1}},
        {4, 1, 4, {0, 1, 2, 3}},
        {2, 0, 4, {8, 9, 10, 11}},
        {2, 1, 4, {12, 13, 14, 15}},
        // The one- and two-channel layouts: eight values (three bits) at 4 bpp and in
        // 2 bpp direct blocks; the hard flag without the variant too.
        {4, 1, 1, {4, 5, 6, 7}},
        {4, 1, 2, {4, 5, 6, 7}},
        {4, 0, 2, {0, 1}},
        {2, 0, 1, {8, 9, 12, 13}},
        {2, 1, 2, {8, 10, 11, 12, 14, 15}},
    };
    for (const auto& c : cases) {
        const LevelParams params =
            MakeLevelParams(c.channels, c.bpp, c.variant, 3 * (c.bpp == 4 ? 4 : 8), 12);
        const bool channelLayout = c.channels != 4;
        const int ww = params.windowWidth;
        std::vector<BlendingRecord> records(size_t(ww) * params.windowHeight);
        for (int mode : c.modes) {
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(testing::Message()
                             << c.bpp << " bpp, variant " << c.variant << ", " << c.channels
                             << " channels, mode " << mode << ", round " << round);
                const ThreeByThree blocks(random, mode, c.variant, c.channels);
                CreateBlendingAndUpdateWeights(blocks.nb, records.data(), mode, 0, params);
                const int values =
                    channelLayout && (c.bpp == 4 || Interpolation(mode) == 0) ? 8 : 4;
                for (int value = 0; value < values; ++value) {
                    uint32_t modulation =
                        c.bpp == 4 ? uint32_t(value) * 0x55555555u : TwoBppModulation(mode, value);
                    uint32_t extra = 0;
                    if (channelLayout) {
                        ChannelModulation(c.bpp, mode, value, &modulation, &extra);
                    }
                    const auto pixels = blocks.Decode(c.bpp, c.variant, modulation, extra);
                    for (int j = 0; j < params.windowHeight; ++j) {
                        for (int i = 0; i < ww; ++i) {
                            const BlendingRecord& r = records[size_t(j) * ww + i];
                            // The outer ring's far edges belong to the next blocks' own
                            // neighbourhoods; 2 bpp compares the stored pixels only.
                            if (i == ww - 1 || j == params.windowHeight - 1) {
                                continue;
                            }
                            if (c.bpp == 2 &&
                                (r.kind2bpp > kKindOneBit ||
                                 (r.kind2bpp == kKindOneBit && !channelLayout && value % 3 != 0))) {
                                continue;
                            }
                            ByteColour candidates[8];
                            const bool more = CandidateColours(r, candidates, blocks.nb);
                            EXPECT_EQ(more, values == 8);
                            const int x = params.bw + params.bw / 2 - params.bw + i;
                            const int y = 4 + 2 - 4 + j;
                            const pvrtctest::Pixel& d = pixels[size_t(y) * 3 * params.bw + x];
                            int candidate = value;
                            for (int k = 0; k < r.candidateCount; ++k) {
                                if (r.valueOf[k] == value) {
                                    candidate = k;
                                }
                            }
                            const ByteColour got = candidates[candidate];
                            ASSERT_EQ((pvrtctest::Pixel{got.c[0], got.c[1], got.c[2], got.c[3]}), d)
                                << "window " << i << "," << j << " value " << value;
                        }
                    }
                }
            }
        }
    }
}

TEST(Blending, ChooseModulationTies) {
    const ByteColour pixel{{100, 100, 100, 255}};
    auto at = [&](int d) { return ByteColour{{uint8_t(100 + d), 100, 100, 255}}; };
    const struct {
        int e[8];  // square roots of the errors
        bool directOnly;
        bool extra;
        int expected;
    } cases[] = {
        {{2, 0, 0, 2}, true, false, 3},  // direct: a tie goes to 3
        {{1, 0, 0, 2}, true, false, 0},
        {{2, 2, 2, 2}, false, false, 2},  // all equal
        {{1, 2, 2, 1}, false, false, 0},  // 3 must be below 0
        {{2, 1, 1, 3}, false, false, 2},  // 1 must be below 2
        {{3, 1, 2, 1}, false, false, 1},
        {{0, 0, 3, 3}, false, false, 1},
        {{3, 3, 3, 0}, false, false, 3},
        // Extras (standard best 3): 7, 4, 5, 6 replace only when below every
        // standard candidate and every extra not yet passed over.
        {{3, 4, 4, 4, 2, 2, 2, 2}, false, true, 6},
        {{3, 4, 4, 4, 1, 2, 2, 3}, false, true, 4},
        {{3, 4, 4, 4, 3, 3, 3, 3}, false, true, 0},
        {{3, 4, 4, 4, 2, 1, 3, 2}, false, true, 5},
        {{3, 4, 4, 4, 3, 3, 1, 1}, false, true, 6},
        {{3, 4, 4, 4, 3, 3, 3, 1}, false, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e[0] << c.e[1] << c.e[2] << c.e[3] << " " << c.e[4]
                                        << c.e[5] << c.e[6] << c.e[7]);
        ByteColour candidates[8];
        for (int k = 0; k < 8; ++k) {
            candidates[k] = at(c.e[k]);
        }
        int error;
        int32_t residual[4];
        EXPECT_EQ(ChooseModulation(&error, pixel, candidates, residual, c.directOnly, c.extra),
                  c.expected);
        EXPECT_EQ(error, c.e[c.expected] * c.e[c.expected]);
        EXPECT_EQ(residual[0], -c.e[c.expected]);
    }
}

TEST(Blending, EvaluationTotals) {
    std::mt19937 random(5);
    for (int bpp : {4, 2}) {
        SCOPED_TRACE(bpp);
        const LevelParams params = MakeLevelParams(4, bpp, 0, 32, 32);
        const int ww = params.windowWidth;
        const int wh = params.windowHeight;
        const int n = ww * wh;
        const int mode = bpp == 4 ? kModePunchThrough : kModeFourNeighbours;
        const ThreeByThree blocks(random, mode, 0);
        std::vector<BlendingRecord> records(static_cast<size_t>(n));
        CreateBlendingAndUpdateWeights(blocks.nb, records.data(), mode, 0, params);
        std::vector<ByteColour> window(static_cast<size_t>(n));
        for (ByteColour& p : window) {
            p = UnpackByteColour(uint32_t(random()));
        }
        EvaluationStats inner;
        EvaluationStats all;
        ClearEvaluation(inner);
        ClearEvaluation(all);
        std::vector<uint8_t> chosen(static_cast<size_t>(n), 0);
        std::vector<uint8_t> weights(static_cast<size_t>(n), 0);
        if (bpp == 4) {
            EvaluateRepresentation(records.data(), window.data(), blocks.nb, params, false, inner);
            EvaluateRepresentation(records.data(), window.data(), blocks.nb, params, true, all,
                                   chosen.data());
        } else {
            EvaluateRepresentation2bpp(records.data(), window.data(), blocks.nb, params, false,
                                       inner);
            EvaluateRepresentation2bpp(records.data(), window.data(), blocks.nb, params, true, all,
                                       chosen.data(), weights.data());
        }
        int counted = 0;
        for (int level = 0; level < 9; ++level) {
            counted += all.count[level];
            EXPECT_EQ(all.count[level], inner.count[level]);
        }
        EXPECT_EQ(counted, (ww - 2) * (wh - 2));
        EXPECT_EQ(all.innerError, inner.innerError);
        EXPECT_EQ(inner.outerError, 0);

        // The errors are those of each pixel against its colour.
        int64_t innerError = 0;
        int64_t outerError = 0;
        for (int k = 0; k < n; ++k) {
            const BlendingRecord& r = records[size_t(k)];
            ByteColour colour;
            if (bpp == 4 || r.kind2bpp <= kKindOneBit) {
                ByteColour candidates[8];
                CandidateColours(r, candidates, blocks.nb);
                colour = candidates[chosen[size_t(k)]];
            } else {
                ByteColour mixA;
                ByteColour mixB;
                MixedColours(r, blocks.nb, &mixA, &mixB);
                colour = Blend8(mixA, mixB, 8 - weights[size_t(k)], weights[size_t(k)]);
            }
            (r.outer ? outerError : innerError) += Distance2(window[size_t(k)], colour);
        }
        EXPECT_EQ(all.innerError, innerError);
        EXPECT_EQ(all.outerError, outerError);

        if (bpp == 2) {
            // An interpolated pixel averages the weights of the neighbours present:
            // four inside, three on the top edge.
            auto w = [&](int i, int j) { return int(weights[size_t(j) * ww + i]); };
            EXPECT_EQ(w(5, 4), (w(4, 4) + w(6, 4) + w(5, 3) + w(5, 5) + 2) / 4);
            EXPECT_EQ(w(1, 0), (w(0, 0) + w(2, 0) + w(1, 1) + 1) / 3);
        }
    }
}

TEST(Blending, ImportanceKernelsFollowTheHardSides) {
    const int contrast9[9] = {-32, 8, 28, 64, 127, 64, 28, 8, -32};
    const int contrast17[17] = {-24, -6, 7, 9, 12, 23, 29, 48, 80, 48, 29, 23, 12, 9, 7, -6, -24};
    std::mt19937 random(3);
    for (int bpp : {4, 2}) {
        const LevelParams params = MakeLevelParams(4, bpp, 1, 32, 32);
        const int ww = params.windowWidth;
        std::vector<BlendingRecord> records(size_t(ww) * params.windowHeight);
        const int soft = bpp == 4 ? kModeStandard : kModeFourNeighbours;
        ThreeByThree blocks(random, soft, 1);
        CreateBlendingAndUpdateWeights(blocks.nb, records.data(), soft, 0, params);
        for (int j = 0; j < 9; ++j) {
            for (int i = 0; i < ww; ++i) {
                const int h = bpp == 4 ? contrast9[i] : contrast17[i];
                ASSERT_EQ(records[size_t(j) * ww + i].importance, h * contrast9[j] / 16);
            }
        }
        // The block and its upper neighbour hard: the right side is hard (both its
        // blocks), the lower and the upper side each have one hard block.
        const int hard = ToggleHard(soft);
        blocks.nb.mode[4] = blocks.nb.mode[1] = hard;
        CreateBlendingAndUpdateWeights(blocks.nb, records.data(), hard, 0, params);
        const int* kx = ImportanceKernel(bpp, 1);
        const int* ky = ImportanceKernel(4, bpp == 4 ? 8 : 4);
        ASSERT_NE(kx, nullptr);
        for (int j = 0; j < 9; ++j) {
            for (int i = 0; i < ww; ++i) {
                ASSERT_EQ(records[size_t(j) * ww + i].importance, kx[i] * ky[j] / 16)
                    << bpp << ": " << i << "," << j;
            }
        }
    }
    EXPECT_EQ(ImportanceKernel(2, 2), nullptr);
}
