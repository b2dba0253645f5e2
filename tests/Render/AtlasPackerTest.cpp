// The binary-tree atlas packer: where rectangles go, spacing, refusals.
#include <gtest/gtest.h>

#include <vector>

#include "Render/AtlasPacker.h"
#include "Utils/Math.h"

namespace {

void ExpectRect(const IRect& r, int x, int y, int w, int h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(AtlasPacker, ExactFitFillsTheAreaAndLeavesNoRoom) {
    CAtlasPacker packer(256, 256, 1);
    ExpectRect(packer.Insert(256, 256), 0, 0, 256, 256);
    ExpectRect(packer.Insert(1, 1), 0, 0, 0, 0);
}

TEST(AtlasPacker, SplitsAlongTheSmallerLeftoverWithSpacingOnTheSecondChild) {
    CAtlasPacker packer(256, 256, 2);
    // Vertical leftover 236 < horizontal 246: a vertical cut at x = 10 + 2, then a
    // horizontal cut of the left column at y = 20 + 2.
    ExpectRect(packer.Insert(10, 20), 0, 0, 10, 20);
    // The rest of the left column is (0, 22, 10, 234) and is tried first.
    ExpectRect(packer.Insert(10, 234), 0, 22, 10, 234);
    ExpectRect(packer.Insert(1, 1), 12, 0, 1, 1);
    // The column is full; a rectangle as wide as the right part goes there.
    CAtlasPacker other(256, 256, 2);
    other.Insert(10, 20);
    ExpectRect(other.Insert(244, 256), 12, 0, 244, 256);
    ExpectRect(other.Insert(11, 1), 0, 0, 0, 0);
}

TEST(AtlasPacker, EqualLeftoversCutHorizontally) {
    CAtlasPacker packer(100, 100, 0);
    ExpectRect(packer.Insert(50, 50), 0, 0, 50, 50);
    // The horizontal cut leaves the full-width strip below.
    ExpectRect(packer.Insert(100, 50), 0, 50, 100, 50);
    ExpectRect(packer.Insert(50, 50), 50, 0, 50, 50);
    ExpectRect(packer.Insert(1, 1), 0, 0, 0, 0);
}

TEST(AtlasPacker, TooLargeAndEmptyRequests) {
    CAtlasPacker packer(64, 32, 1);
    ExpectRect(packer.Insert(65, 1), 0, 0, 0, 0);
    ExpectRect(packer.Insert(1, 33), 0, 0, 0, 0);
    // Nothing was used by the refusals.
    ExpectRect(packer.Insert(64, 32), 0, 0, 64, 32);

    CAtlasPacker fresh(256, 256, 1);
    ExpectRect(fresh.Insert(0, 0), 0, 0, 0, 0);
}

// Many random rectangles: every placement lies inside the area, and placed
// rectangles keep at least the spacing between each other.
TEST(AtlasPacker, PlacementsStayInsideAndApart) {
    const int size = 512;
    const int spacing = 2;
    CAtlasPacker packer(size, size, spacing);
    math::SetRandomSeed(7);
    std::vector<IRect> placed;
    int refused = 0;
    for (int i = 0; i < 600; ++i) {
        const int w = math::RandomInt(1, 40);
        const int h = math::RandomInt(1, 40);
        const IRect r = packer.Insert(w, h);
        if (r.width == 0) {
            ++refused;
            continue;
        }
        ASSERT_EQ(r.width, w);
        ASSERT_EQ(r.height, h);
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.width, size);
        ASSERT_LE(r.y + r.height, size);
        for (const IRect& o : placed) {
            const bool apart = r.x + r.width + spacing <= o.x || o.x + o.width + spacing <= r.x ||
                               r.y + r.height + spacing <= o.y || o.y + o.height + spacing <= r.y;
            ASSERT_TRUE(apart) << i;
        }
        placed.push_back(r);
    }
    EXPECT_GT(placed.size(), 100u);
    EXPECT_GT(refused, 0);
}

}  // namespace
