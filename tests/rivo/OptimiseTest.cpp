// Endpoint fitting, refinement, perturbation and OptimiseRegion.
#include <gtest/gtest.h>

#include <cmath>

#include "CompressorTestData.h"
#include "rivo/OptimiseRegion.h"
#include "rivo/Refine.h"

using namespace compressortest;

namespace {

using compressortest::C;

// Statistics whose per-level corrections are a + (b - a) * k / 8 at the given
// levels (each level's block share is one quarter).
EvaluationStats LinearStats(std::initializer_list<std::pair<int, int>> levelCounts,
                            const float a[4], const float b[4]) {
    // ClearEvaluation zeroes the statistics first, so levels not listed stay at count 0 and weight
    // sum 0.
    EvaluationStats s;
    ClearEvaluation(s);
    for (const auto& lc : levelCounts) {
        const int k = lc.first;
        s.count[k] = lc.second;
        // Each pixel weighs 16, so a level's weight sum is 16 times its count.
        s.weightSum[k] = 16.0 * lc.second;  // share 16/64 per pixel
        for (int ch = 0; ch < 4; ++ch) {
            // The correction moves linearly from a at level 0 to b at level 8; e.g. a = 3, b = -4
            // at level 3 gives 3 - 7 * 3 / 8 = 0.375.
            const double correction = a[ch] + (b[ch] - a[ch]) * k / 8.0;
            // Storing correction * weightSum / 64 lets a fit recover the correction as residualSum
            // * 64 / weightSum; for the example with count 5 that is 0.375 * 80 / 64 = 0.46875.
            s.residualSum[k][ch] = correction * s.weightSum[k] / 64.0;
        }
    }
    return s;
}

// A tolerance of 1e-4 allows for float rounding in the fit.
void ExpectColour(const FloatColour& got, const float expected[4]) {
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_NEAR(got.c[ch], expected[ch], 1e-4) << "channel " << ch;
    }
}

}  // namespace

// Checks that endpoint fitting recovers linear per-level corrections, holds steep slopes, places
// single levels, skips levels of zero weight and reports small corrections as not significant.
TEST(Optimise, FitEndpointsRecoversLinearCorrections) {
    const float a[4] = {3.0f, -2.0f, 0.5f, 6.0f};
    const float b[4] = {-4.0f, 8.0f, 0.5f, 1.0f};
    FloatColour fa;
    FloatColour fb;
    // With four levels spread from 0 to 8 the line is fully determined, so A and B come back as a
    // and b.
    EXPECT_TRUE(FitEndpoints(LinearStats({{0, 10}, {3, 5}, {5, 7}, {8, 2}}, a, b), &fa, &fb));
    ExpectColour(fa, a);
    ExpectColour(fb, b);

    // A slope beyond 20 is held at 20 around the mean.
    const float steepA[4] = {0, 0, 0, 0};
    const float steepB[4] = {50, 0, 0, 0};
    // The corrections are 0 and 50 on equal counts, so the mean is 25; a slope held at 20 puts the
    // endpoints at 25 - 10 = 15 and 25 + 10 = 35.
    FitEndpoints(LinearStats({{0, 10}, {8, 10}}, steepA, steepB), &fa, &fb);
    EXPECT_NEAR(fa.c[0], 15.0f, 1e-4);
    EXPECT_NEAR(fb.c[0], 35.0f, 1e-4);

    // One level present: its correction goes to A, to B or to both.
    const float c[4] = {2.0f, 0.0f, -3.0f, 0.0f};
    const float zero[4] = {0, 0, 0, 0};
    // Only level 0 present: all of the correction goes to A and none to B.
    FitEndpoints(LinearStats({{0, 6}}, c, c), &fa, &fb);
    ExpectColour(fa, c);
    ExpectColour(fb, zero);
    // Only level 8 present: all of it goes to B.
    FitEndpoints(LinearStats({{8, 6}}, c, c), &fa, &fb);
    ExpectColour(fa, zero);
    ExpectColour(fb, c);
    // Only the middle level present: both endpoints take the correction.
    FitEndpoints(LinearStats({{4, 6}}, c, c), &fa, &fb);
    ExpectColour(fa, c);
    ExpectColour(fb, c);

    // A level whose weight sum is zero is left out; small corrections are not
    // significant.
    EvaluationStats s = LinearStats({{0, 6}, {8, 6}}, a, b);
    // Level 4 has a count and a large residual but a weight sum of 0, so it must not change the
    // result.
    s.count[4] = 30;
    s.residualSum[4][0] = 1000.0;
    FitEndpoints(s, &fa, &fb);
    ExpectColour(fa, a);
    // Corrections of magnitude at most 1.4 give false, and so do statistics with no levels at all.
    const float small[4] = {1.4f, -1.4f, 0.0f, 1.0f};
    EXPECT_FALSE(FitEndpoints(LinearStats({{0, 6}, {8, 6}}, small, small), &fa, &fb));
    EXPECT_FALSE(FitEndpoints(LinearStats({}, small, small), &fa, &fb));
}

// Checks the settings chosen for each effort, pass, variant and blocks across, and the number of
// passes per effort.
TEST(Optimise, PassSettings) {
    // Pass 0 runs one iteration with clamping, without region evaluation, and counts as changed.
    const PassSettings first = MakePassSettings(2, 0, 1, 4, 4);
    EXPECT_EQ(first.iterations, 1);
    EXPECT_TRUE(first.clamp);
    EXPECT_FALSE(first.regionEvaluation);
    EXPECT_TRUE(first.changed);
    // Each row gives the inputs and the settings that must result; the last input to
    // MakePassSettings is 4 throughout.
    const struct {
        int effort, pass, variant, across;
        int iterations;
        bool extended, trials, clamp, regions, changed;
    } cases[] = {
        {0, 1, 0, 4, 3, false, false, true, true, true},
        {2, 2, 0, 4, 4, false, false, true, true, false},
        {2, 3, 1, 4, 4, true, true, true, true, true},
        {2, 3, 1, 1, 4, true, false, true, true, true},  // one block across: no trials
        {2, 4, 1, 4, 4, true, true, false, false, true},
        {2, 5, 1, 4, 4, true, true, false, false, false},
        {2, 7, 1, 4, 4, true, false, false, false, false},  // last pass: no trials
        {4, 6, 0, 4, 8, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effort << " " << c.pass << " " << c.variant);
        const PassSettings s = MakePassSettings(c.effort, c.pass, c.variant, c.across, 4);
        EXPECT_EQ(s.iterations, c.iterations);
        EXPECT_EQ(s.extendedList, c.extended);
        EXPECT_EQ(s.neighbourTrials, c.trials);
        EXPECT_EQ(s.clamp, c.clamp);
        EXPECT_EQ(s.regionEvaluation, c.regions);
        EXPECT_EQ(s.changed, c.changed);
    }
    // Effort 0 runs 2 passes, effort 4 runs 32.
    EXPECT_EQ(PassCount(0), 2);
    EXPECT_EQ(PassCount(4), 32);
}

// Checks that gathering keeps the stored representations first, then adds each new perturbation of
// the first one in the order of kPerturbationPairs, with no repeats.
TEST(Optimise, PerturbationsInOrderWithoutRepeats) {
    // Pass 1 at effort 1 runs more than one iteration, so perturbations are gathered.
    LevelParams params = MakeLevelParams(4, 4, 0, 16, 16);
    params.pass = MakePassSettings(1, 1, 0, 4, 4);
    StatisticsSet set{};
    // The box covers the whole 0 to 255 range in every channel, so it does not restrict any
    // perturbation.
    BoxSetIdentity(set.box, FloatColour{{0, 0, 0, 0}});
    BoxExtend(set.box, FloatColour{{255, 255, 255, 255}});
    ModeEntry entry{};
    entry.count = 2;
    entry.reps[0] = {C(16, 66, 132, 255), C(247, 206, 33, 255), kErrorUnmeasured, 0};
    // Both representations start unmeasured.
    entry.reps[1] = {C(0, 0, 0, 255), C(255, 255, 255, 255), kErrorUnmeasured, 0};

    std::vector<Representation> gathered;
    GatherRepresentations(entry, set, params, gathered);
    // Expected: the stored ones, then each new perturbation in the pairs' order.
    std::vector<Representation> expected(entry.reps, entry.reps + 2);
    // Only the first stored representation is perturbed; a pair that fails to perturb is skipped,
    // and a result equal to one already listed is dropped.
    for (const auto& pair : kPerturbationPairs) {
        Representation p;
        if (!PerturbRepresentation(entry.reps[0], p, params.pass.clamp, set, 0, pair)) {
            continue;
        }
        bool fresh = true;
        for (const Representation& r : expected) {
            fresh = fresh && RepresentationsDiffer(r, p);
        }
        if (fresh) {
            expected.push_back(p);
        }
    }
    ASSERT_EQ(gathered.size(), expected.size());
    // More than eight entries means the perturbations really added representations beyond the two
    // stored ones.
    EXPECT_GT(gathered.size(), 8u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FALSE(RepresentationsDiffer(gathered[i], expected[i])) << i;
    }
    // The pair (1, 0) exchanges the colours.
    Representation swapped;
    // Pair index 7 is the (1, 0) pair; clamping is off here.
    PerturbRepresentation(entry.reps[0], swapped, false, set, 0, kPerturbationPairs[7]);
    EXPECT_EQ(swapped.a, entry.reps[0].b);
    EXPECT_EQ(swapped.b, entry.reps[0].a);

    // A pair that every perturbation reproduces adds nothing.
    entry.count = 1;
    // A black-to-black pair, which every perturbation either reproduces or fails on.
    entry.reps[0] = {C(0, 0, 0, 255), C(0, 0, 0, 255), kErrorUnmeasured, 0};
    GatherRepresentations(entry, set, params, gathered);
    EXPECT_EQ(gathered.size(), 1u);

    // One iteration: no perturbation at all.
    entry.reps[0] = expected[0];
    // Pass 0 has one iteration, so only the stored representation is gathered.
    params.pass = MakePassSettings(1, 0, 0, 4, 4);
    GatherRepresentations(entry, set, params, gathered);
    EXPECT_EQ(gathered.size(), 1u);
}

namespace {

using PixelFunction = ByteColour (*)(int x, int y);

// Three 16 x 16-scale pictures: a hard diagonal edge, a smooth gradient, and an opaque disc on a
// fully transparent background.
const struct TestPicture {
    const char* name;
    PixelFunction pixel;
} kPictures[] = {
    {"edge", [](int x, int y) { return x + y < 14 ? C(20, 40, 200, 255) : C(230, 210, 10, 255); }},
    {"gradient", [](int x, int y) { return C(x * 15, y * 12, 255 - x * 8, 255); }},
    {"cut-out",
     [](int x, int y) {
         // Squared distance under 20 from (8, 8) is inside the disc.
         const bool inside = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 20;
         return inside ? C(200, 30, 30, 255) : C(90, 60, 120, 0);
     }},
};

// Error of the entry's first representation as a refinement's first step measures
// it.
int64_t StartError(TestLevel& level, int row, int col, const ModeEntry& entry) {
    // Rebuilds the inputs a refinement starts from: the block's pixel window, the neighbourhood
    // with the first representation at its centre, and the blending records for the entry's mode.
    std::vector<BlendingRecord> blending(size_t(level.params.windowWidth) *
                                         level.params.windowHeight);
    std::vector<ByteColour> window(blending.size());
    CopyBlockWindow(*level.image, level.params, row, col, window.data());
    Neighbourhood nb;
    GatherNeighbourhood(level.records, row, col, entry.mode, 0, entry.reps[0], nb);
    CreateBlendingAndUpdateWeights(nb, blending.data(), entry.mode, 0, level.params);
    const RefineContext context{&level.params,
                                window.data(),
                                blending.data(),
                                &nb,
                                &level.records.At(row, col).sets[entry.set],
                                0,
                                false,
                                nullptr};
    EvaluationStats stats;
    // Measured with the outer error included, as the final true argument asks.
    return EvaluatePair(context, entry.reps[0].a, entry.reps[0].b, true, stats);
}

}  // namespace

// Checks that OptimiseRegion never makes an entry's best error worse than where it started, keeps
// each entry's representations sorted by error and distinct, and chooses the mode with the lowest
// error.
TEST(Optimise, OptimiseRegionNeverDoesWorseThanItsStart) {
    for (int bpp : {4, 2}) {
        for (const TestPicture& picture : kPictures) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp " << picture.name);
            // 16 x 16 at 4 bpp and 32 x 16 at 2 bpp both give a grid of 4 x 4 blocks (4 x 4 pixels
            // per block at 4 bpp, 8 x 4 at 2 bpp).
            TestLevel level(16 * (bpp == 4 ? 1 : 2), 16, bpp);
            level.Fill(picture.pixel);
            level.Analyse();
            // A pass without region evaluation or clamp, and with its settings
            // unchanged.
            level.params.pass = MakePassSettings(2, 5, 0, 4, 4);
            ASSERT_FALSE(level.params.pass.changed);
            OptimiseScratch scratch(level.params);
            // The second round starts from what the first round left.
            for (int round = 0; round < 2; ++round) {
                BlockRecord& record = level.records.At(1, 1);
                std::vector<int64_t> before;
                // The starting errors are measured before the call, so they can be compared with
                // what the call stores.
                for (int e = 0; e < record.entryCount; ++e) {
                    before.push_back(StartError(level, 1, 1, record.entries[e]));
                }
                // Marks the 3 x 3 blocks around (1, 1) as changed one step before this visit, so
                // the call cannot skip the block as unchanged.
                for (int dy = 0; dy < 3; ++dy) {
                    for (int dx = 0; dx < 3; ++dx) {
                        level.records.At(dy, dx).lastChanged = 10 * round + 1;
                    }
                }
                // The step is higher than lastChanged, 2 in round 0 and 12 in round 1.
                ASSERT_TRUE(OptimiseRegion(1, scratch, *level.image, level.params, 1,
                                           10 * round + 2, level.records));
                int best = -1;
                for (int e = 0; e < record.entryCount; ++e) {
                    const ModeEntry& entry = record.entries[e];
                    // The entry's best error may only stay the same or fall.
                    EXPECT_LE(int64_t(entry.reps[0].error), before[size_t(e)]) << "mode " << e;
                    for (int k = 1; k < entry.count; ++k) {
                        // Representations stay ordered by rising error, and neighbours in the list
                        // must differ.
                        EXPECT_LE(entry.reps[k - 1].error, entry.reps[k].error);
                        EXPECT_TRUE(RepresentationsDiffer(entry.reps[k - 1], entry.reps[k]));
                    }
                    if (best < 0 || entry.reps[0].error < record.entries[best].reps[0].error) {
                        best = e;
                    }
                }
                // The chosen mode must be the one whose best representation has the lowest error.
                EXPECT_EQ(record.chosenMode, record.entries[best].mode);
            }
        }
    }
}

// Checks that refinement never worsens a representation, and that a representation it leaves
// unchanged keeps exactly its starting error.
TEST(Optimise, RefinementKeepsItsStartWhenNothingIsBetter) {
    TestLevel level(16, 16, 4);
    level.Fill(kPictures[1].pixel);
    level.Analyse();
    level.params.pass = MakePassSettings(2, 5, 0, 4, 4);
    // Counts refinements that returned their start unchanged; at least one is required, so the
    // equality check actually runs.
    int metStart = 0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            for (int e = 0; e < level.records.At(row, col).entryCount; ++e) {
                const ModeEntry& entry = level.records.At(row, col).entries[e];
                for (int k = 0; k < entry.count; ++k) {
                    // Puts the k-th representation first, because StartError measures only the
                    // first.
                    ModeEntry single = entry;
                    single.reps[0] = entry.reps[k];
                    const int64_t e0 = StartError(level, row, col, single);
                    // 81 elements hold the pixel window of this 4 bpp level.
                    std::vector<BlendingRecord> blending(81);
                    std::vector<ByteColour> window(81);
                    CopyBlockWindow(*level.image, level.params, row, col, window.data());
                    Neighbourhood nb;
                    GatherNeighbourhood(level.records, row, col, entry.mode, 0, entry.reps[k], nb);
                    CreateBlendingAndUpdateWeights(nb, blending.data(), entry.mode, 0,
                                                   level.params);
                    const RefineContext context{&level.params,
                                                window.data(),
                                                blending.data(),
                                                &nb,
                                                &level.records.At(row, col).sets[entry.set],
                                                0,
                                                true,
                                                nullptr};
                    Representation rep = entry.reps[k];
                    // The representation is refined in place, and its error is updated with it.
                    RefineRepresentation(context, rep, 4);
                    ASSERT_LE(int64_t(rep.error), e0);
                    // An unchanged representation must report exactly the error it started with.
                    if (!RepresentationsDiffer(rep, entry.reps[k])) {
                        EXPECT_EQ(int64_t(rep.error), e0);
                        ++metStart;
                    }
                }
            }
        }
    }
    EXPECT_GT(metStart, 0);
}

// Checks that OptimiseRegion skips a block unless it was never visited, one of its neighbours
// changed since the last visit, or the pass counts as changed.
TEST(Optimise, UnchangedNeighbourhoodsAreSkipped) {
    TestLevel level(16, 16, 4);
    level.Fill(kPictures[0].pixel);
    level.Analyse();
    level.params.pass = MakePassSettings(1, 2, 0, 4, 4);
    ASSERT_FALSE(level.params.pass.changed);
    OptimiseScratch scratch(level.params);
    // Each visit optimises block (1, 1) at the given step, and returns whether it did any work.
    auto visit = [&](int step) {
        return OptimiseRegion(1, scratch, *level.image, level.params, 1, step, level.records);
    };
    // The first visit always runs and records its step in lastVisited.
    EXPECT_TRUE(visit(5));  // never visited
    EXPECT_EQ(level.records.At(1, 1).lastVisited, 5);
    EXPECT_FALSE(visit(6));  // nothing changed around it
    // A neighbour changed at step 6 makes the next visit run; after that, nothing has changed
    // again.
    level.records.At(0, 2).lastChanged = 6;
    EXPECT_TRUE(visit(7));
    EXPECT_FALSE(visit(8));
    // A pass marked changed runs even with no new changes around the block.
    level.params.pass.changed = true;
    EXPECT_TRUE(visit(9));
    // A change of the block itself does not count: only its neighbours'.
    level.params.pass.changed = false;
    // The block's own change at step 9 is ignored, because only its neighbours' changes count.
    level.records.At(1, 1).lastChanged = 9;
    EXPECT_FALSE(visit(10));
}

// Checks that a pass with neighbour trials under the variant gives every representation of block
// (1, 1) a trial index from 0 to 7 and a measured error.
TEST(Optimise, NeighbourTrialsUnderTheVariant) {
    // The fourth argument is the variant.
    TestLevel level(16, 16, 4, 1);
    level.Fill(kPictures[0].pixel);
    level.Analyse();
    level.params.pass = MakePassSettings(2, 3, 1, 4, 4);
    ASSERT_TRUE(level.params.pass.neighbourTrials);
    OptimiseScratch scratch(level.params);
    ASSERT_TRUE(OptimiseRegion(1, scratch, *level.image, level.params, 1, 2, level.records));
    const BlockRecord& record = level.records.At(1, 1);
    // Under the variant the block holds four mode entries.
    ASSERT_EQ(record.entryCount, 4);
    for (int e = 0; e < record.entryCount; ++e) {
        const ModeEntry& entry = record.entries[e];
        for (int k = 0; k < entry.count; ++k) {
            // Every representation was measured, so its error is below kErrorUnmeasured.
            EXPECT_GE(entry.reps[k].trial, 0);
            EXPECT_LT(entry.reps[k].trial, 8);
            EXPECT_LT(entry.reps[k].error, kErrorUnmeasured);
        }
    }
}
