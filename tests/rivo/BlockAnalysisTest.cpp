// Block analysis: statistics sets, regions and the starting representations.
#include <gtest/gtest.h>

#include "rivo/BlockAnalysis.h"
#include "CompressorTestData.h"
#include "rivo/Regions.h"

using namespace compressortest;

namespace {

using compressortest::C;

// Adds the three colour channels without weights (0 to 765), so black and white can be judged by
// one number.
int Luma(ByteColour c) {
    return c.c[0] + c.c[1] + c.c[2];
}

}  // namespace

TEST(BlockAnalysis, FlatWindowsStartFromOneColour) {
    for (int bpp : {4, 2}) {
        SCOPED_TRACE(bpp);
        TestLevel level(16, 16, bpp);
        level.Fill([](int, int) { return C(200, 100, 50, 255); });
        level.Analyse();
        const BlockRecord& record = level.records.At(1, 1);
        // A single flat colour makes every statistics set degenerate, and its mean is that colour.
        for (int s : {kSetSmooth, kSetOpaque, kSetOwn, kSetResidual}) {
            EXPECT_TRUE(record.sets[s].degenerate) << "set " << s;
        }
        EXPECT_EQ(record.sets[kSetOwn].mean, C(200, 100, 50, 255));
        // 4 bpp has entries for modes 0 and 1 and 2 bpp for modes 8 to 11; entry e holds base mode
        // + e, each with two single-colour representations whose error is not yet measured.
        EXPECT_EQ(record.entryCount, bpp == 4 ? 2 : 4);
        for (int e = 0; e < record.entryCount; ++e) {
            const ModeEntry& entry = record.entries[e];
            EXPECT_EQ(entry.mode, (bpp == 4 ? 0 : 8) + e);
            EXPECT_EQ(entry.count, 2);
            EXPECT_TRUE(entry.singleColour);
            EXPECT_EQ(entry.reps[0].error, kErrorUnmeasured);
        }
        EXPECT_EQ(record.chosenMode, bpp == 4 ? 0 : 9);
        EXPECT_TRUE(record.smooth);
        EXPECT_FALSE(record.transparent);
    }
}

TEST(BlockAnalysis, TwoColourWindowStartsBetweenThem) {
    // Left half black, right half white: the block at column 1 of 4 straddles the
    // edge within its window.
    TestLevel level(16, 16, 4);
    // The colour edge lies at x = 8, so block (1, 1) holds only black but sees white in its
    // window.
    level.Fill([](int x, int) { return x < 8 ? C(0, 0, 0, 255) : C(255, 255, 255, 255); });
    level.Analyse();
    const BlockRecord& record = level.records.At(1, 1);
    EXPECT_FALSE(record.sets[kSetSmooth].degenerate);
    const ModeEntry& entry = EntryOfMode(record, kModeStandard);
    ASSERT_EQ(entry.count, 4);
    // A luma of at most 48 averages at most 16 per channel (near black), and at least 717 averages
    // at least 239 (near white).
    EXPECT_LE(Luma(entry.reps[0].a), 3 * 16);
    EXPECT_GE(Luma(entry.reps[0].b), 3 * 239);
    EXPECT_EQ(entry.reps[0].a.c[3], 255);
}

TEST(BlockAnalysis, TransparentOwnPixelsUnderTheVariantChooseTheSecondMode) {
    // The fourth argument turns on the variant; the transparent square covers x and y 4 to 7,
    // which makes block (1, 1) transparent, while block (2, 2) only sees the square and stays
    // standard.
    TestLevel level(16, 16, 4, 1);
    level.Fill([](int x, int y) {
        return x >= 4 && x < 8 && y >= 4 && y < 8 ? C(0, 0, 0, 0) : C(30, 60, 90, 255);
    });
    level.Analyse();
    EXPECT_TRUE(level.records.At(1, 1).transparent);
    EXPECT_EQ(level.records.At(1, 1).chosenMode, kModePunchThrough);
    EXPECT_FALSE(level.records.At(2, 2).transparent);
    EXPECT_EQ(level.records.At(2, 2).chosenMode, kModeStandard);
    // Under the variant every mode a neighbour may show has an entry.
    EXPECT_EQ(level.records.At(2, 2).entryCount, 4);
    // Asks for the hard punch-through entry and checks that it exists with that mode.
    EXPECT_EQ(EntryOfMode(level.records.At(2, 2), kModeHardPunchThrough).mode,
              kModeHardPunchThrough);
}

TEST(BlockAnalysis, RegionCounts) {
    const int w = 9;
    const int h = 9;
    const struct {
        const char* name;
        int regions;
        ByteColour (*pixel)(int x, int y);
    } cases[] = {
        {"flat", 1, [](int, int) { return C(10, 20, 30, 255); }},
        {"two halves", 2, [](int x, int) { return x < 4 ? C(0, 0, 0, 255) : C(200, 0, 0, 255); }},
        {"ramp", 1, [](int x, int) { return C(10 + 6 * x, 0, 0, 255); }},
        {"checkerboard", 2,
         [](int x, int y) { return (x + y) % 2 ? C(0, 0, 0, 255) : C(255, 255, 255, 255); }},
        {"noise", 81,
         [](int x, int y) { return C((x * 37 + y * 91) % 256, (x * y * 53) % 256, 0, 255); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteColour> window;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                window.push_back(c.pixel(x, y));
            }
        }
        RegionBuffers buffers;
        const int count = CountRegions(window.data(), w, h, buffers);
        if (c.regions == 81) {
            // The pseudo-random pattern only has to split into more than 40 regions; its exact
            // count is not pinned.
            EXPECT_GT(count, 40);
        } else {
            EXPECT_EQ(count, c.regions);
        }
        // Every pixel joined exactly one region, in the recorded order.
        ASSERT_EQ(int(buffers.start.size()), count + 1);
        EXPECT_EQ(buffers.start.back(), w * h);
        for (int r = 0; r < count; ++r) {
            for (int k = buffers.start[r]; k < buffers.start[r + 1]; ++k) {
                EXPECT_EQ(buffers.region[size_t(buffers.order[size_t(k)])], r);
            }
        }
    }
}
