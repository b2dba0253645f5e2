// The prepared evaluation gives, for every pair, exactly the statistics of the
// reference evaluation (EvaluatePair without a plan), with either vector width of
// its kernels: random windows and neighbourhoods at both rates, under the variant
// (hard modes and palettes) and without, pixel by pixel and region by region, with
// textures of one block across or down (whose neighbours are the block itself),
// and in the one- and two-channel layouts, whose pixels that the block's own pair
// does not reach are chosen once per plan.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CompressorTestData.h"
#include "rivo/Blending.h"
#include "rivo/EvaluationKernels.h"
#include "rivo/EvaluationPlan.h"
#include "rivo/Refine.h"
#include "rivo/Regions.h"

using namespace compressortest;

namespace {

struct PlanCase {
    int bpp;
    int variant;
    int channels;
    bool regions;
    int wrap;  // 0: none, 1: one block across, 2: one block down
};

// Any colour, often with alpha 0 or 255; every fourth window mostly flat, so
// that its regions are few and large.
ByteColour RandomColour(std::mt19937& random) {
    ByteColour c;
    for (int ch = 0; ch < 4; ++ch) {
        c.c[ch] = uint8_t(random());
    }
    const int alpha = int(random() % 4);
    c.c[3] = alpha == 0 ? 0 : alpha == 1 ? 255 : c.c[3];
    return c;
}

void ExpectSameStats(const EvaluationStats& plan, const EvaluationStats& reference) {
    EXPECT_EQ(plan.innerError, reference.innerError);
    EXPECT_EQ(plan.outerError, reference.outerError);
    EXPECT_EQ(plan.totalImportance, reference.totalImportance);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(testing::Message() << "level " << k);
        EXPECT_EQ(plan.count[k], reference.count[k]);
        EXPECT_EQ(plan.weightSum[k], reference.weightSum[k]);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(plan.residualSum[k][ch], reference.residualSum[k][ch]) << "channel " << ch;
        }
    }
}

void CompareWithReference(const PlanCase& c, const EvaluationKernels& kernels, unsigned seed) {
    std::mt19937 random(seed);
    const LevelParams params = MakeLevelParams(c.channels, c.bpp, c.variant, 64, 64);
    const int n = params.windowWidth * params.windowHeight;
    int modes[8];
    const int modeCount = ModeList(params, true, modes);
    std::vector<ByteColour> window(static_cast<size_t>(n));
    std::vector<BlendingRecord> records(static_cast<size_t>(n));
    RegionBuffers regions;
    StatisticsSet set{};
    EvaluationPlan plan(kernels);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const bool flat = round % 4 == 0;
        const ByteColour ground = RandomColour(random);
        for (ByteColour& p : window) {
            p = flat && random() % 8 != 0 ? ground : RandomColour(random);
        }
        Neighbourhood nb;
        for (int k = 0; k < 9; ++k) {
            nb.a[k] = RandomColour(random);
            nb.b[k] = RandomColour(random);
            nb.mode[k] = modes[random() % unsigned(modeCount)];
            // One block across: the row's three blocks are the block itself; one
            // down: the column's.
            nb.self[k] = k == 4 || (c.wrap == 1 && k / 3 == 1) || (c.wrap == 2 && k % 3 == 1);
        }
        for (int k = 0; k < 9; ++k) {
            if (nb.self[k]) {
                nb.a[k] = nb.a[4];
                nb.b[k] = nb.b[4];
                nb.mode[k] = nb.mode[4];
            }
        }
        CreateBlendingAndUpdateWeights(nb, records.data(), nb.mode[4], 0, params);
        const RegionBuffers* regionsUsed = nullptr;
        if (c.regions) {
            CountRegions(window.data(), params.windowWidth, params.windowHeight, regions);
            regionsUsed = &regions;
        }
        Neighbourhood planNeighbourhood = nb;
        plan.Prepare(records.data(), window.data(), planNeighbourhood, params, regionsUsed);
        const RefineContext reference{&params, window.data(), records.data(), &nb, &set,
                                      0,       false,         regionsUsed};
        for (int pair = 0; pair < 12; ++pair) {
            const ByteColour a = RandomColour(random);
            const ByteColour b = RandomColour(random);
            for (bool withOuter : {true, false}) {
                SCOPED_TRACE(testing::Message() << "pair " << pair << ", outer " << withOuter);
                EvaluationStats expected;
                const int64_t expectedTotal = EvaluatePair(reference, a, b, withOuter, expected);
                // The error alone first (its statistics not computed), then evaluated
                // twice: once computed, once remembered; the error again remembered.
                EXPECT_EQ(plan.Error(a, b, withOuter), expectedTotal);
                for (int repeat = 0; repeat < 2; ++repeat) {
                    EvaluationStats got;
                    EXPECT_EQ(plan.Evaluate(a, b, withOuter, got), expectedTotal);
                    ExpectSameStats(got, expected);
                }
                EXPECT_EQ(plan.Error(a, b, withOuter), expectedTotal);
            }
        }
    }
}

std::string CaseText(const PlanCase& c) {
    return std::to_string(c.bpp) + " bpp, variant " + std::to_string(c.variant) + ", " +
           std::to_string(c.channels) + " channels" + (c.regions ? ", by region" : "") +
           (c.wrap == 1   ? ", one block across"
            : c.wrap == 2 ? ", one block down"
                          : "");
}

const PlanCase kPlanCases[] = {
    {4, 0, 4, false, 0}, {4, 0, 4, true, 0},  {4, 1, 4, false, 0}, {4, 1, 4, true, 0},
    {2, 0, 4, false, 0}, {2, 1, 4, false, 0}, {4, 0, 4, false, 1}, {4, 1, 4, true, 2},
    {2, 0, 4, false, 1}, {2, 1, 4, false, 2}, {4, 1, 1, false, 0}, {2, 0, 2, false, 0},
    {2, 1, 2, false, 0}, {2, 1, 1, false, 1}, {4, 1, 2, false, 2}, {4, 1, 2, true, 0},
    {4, 0, 2, false, 0},
};

}  // namespace

TEST(EvaluationPlan, EqualsTheReferenceEvaluation) {
    std::vector<const EvaluationKernels*> kernels = {&BaselineEvaluationKernels()};
    if (WideEvaluationKernels() != nullptr) {
        kernels.push_back(WideEvaluationKernels());
    }
    for (const EvaluationKernels* k : kernels) {
        for (const PlanCase& c : kPlanCases) {
            SCOPED_TRACE(CaseText(c) +
                         (k == &BaselineEvaluationKernels() ? ", 128-bit" : ", 256-bit"));
            CompareWithReference(c, *k, unsigned(c.bpp * 1000 + c.variant * 100 + c.wrap));
        }
    }
}
