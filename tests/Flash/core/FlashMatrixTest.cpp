// FlashMatrix and the transform state of display objects: product, decomposition,
// composition, the cached decomposition behind rotation, shear and scale, the point
// conversions and the alpha byte.
#include <gtest/gtest.h>

#include <cmath>

#include "Flash/FlashTestObjects.h"

using namespace flashtest;

namespace {

// π as a float, used for the quarter-turn rows and rotations.
const float kMatrixTestPi = 3.14159265f;

// Compares all six stored entries, naming the index of any that differs.
void ExpectMatrixNear(const FlashMatrix& actual, const FlashMatrix& expected, float tolerance) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "m" << i;
    }
}

// Entries are stored as (a, b, tx, c, d, ty), and multiply(p, q) applies q first.
TEST(FlashMatrixTest, ProductAppliesTheRightFactorFirst) {
    const FlashMatrix translate(1, 0, 10, 0, 1, 20);
    const FlashMatrix scale(2, 0, 0, 0, 3, 0);
    // scale · translate: translate first, then scale.
    float x = 1.0f, y = 1.0f;
    // Translating (1, 1) gives (11, 21); scaling that by (2, 3) gives (22, 63).
    FlashMatrix::multiply(scale, translate).transform(x, y);
    EXPECT_EQ(x, 22.0f);
    EXPECT_EQ(y, 63.0f);
    EXPECT_EQ(FlashMatrix::multiply(translate, scale), FlashMatrix(2, 0, 10, 0, 3, 20));

    const FlashMatrix p(1, 2, 3, 4, 5, 6);
    const FlashMatrix q(7, 8, 9, 10, 11, 12);
    // As 3×3 matrices with a bottom row of 0 0 1: 1·7 + 2·10 = 27, 1·9 + 2·12 + 3 = 36, 4·9 + 5·12
    // + 6 = 102.
    EXPECT_EQ(FlashMatrix::multiply(p, q), FlashMatrix(27, 30, 36, 78, 87, 102));
}

// isIdentity compares exactly, so any non-zero difference, even 1e-30, counts.
TEST(FlashMatrixTest, IdentityIsExact) {
    EXPECT_TRUE(FlashMatrix().isIdentity());
    EXPECT_FALSE(FlashMatrix(1, 0, 0.0001f, 0, 1, 0).isIdentity());
    EXPECT_FALSE(FlashMatrix(1.0000001f, 0, 0, 0, 1, 0).isIdentity());
    EXPECT_FALSE(FlashMatrix(1, -0.0f + 1e-30f, 0, 0, 1, 0).isIdentity());
}

// decompose ignores translation ("scaled" keeps 5, 6) and yields finite values even for degenerate
// matrices.
TEST(FlashMatrixTest, DecomposeTable) {
    struct Row {
        const char* what;
        FlashMatrix matrix;
        float shear, scaleX, scaleY, rotation;
    };
    // With a zero first column, scaleX is 0 and shear comes from the second column: 2 / 3, or -2 /
    // 3 when mirrored.
    const Row rows[] = {
        {"identity", FlashMatrix(), 0, 1, 1, 0},
        {"scaled", FlashMatrix(2, 0, 5, 0, 3, 6), 0, 2, 3, 0},
        {"quarter turn", FlashMatrix(0, -1, 0, 1, 0, 0), 0, 1, 1, kMatrixTestPi / 2},
        {"mirrored y", FlashMatrix(1, 0, 0, 0, -1, 0), 0, 1, -1, 0},
        {"sheared", FlashMatrix(1, 0.5f, 0, 0, 1, 0), 0.5f, 1, 1, 0},
        {"zero first column", FlashMatrix(0, 2, 0, 0, 3, 0), 2.0f / 3.0f, 0, 3, 0},
        {"zero first column, mirrored", FlashMatrix(0, 2, 0, 0, -3, 0), -2.0f / 3.0f, 0, -3, 0},
        {"all zero", FlashMatrix(0, 0, 0, 0, 0, 0), 0, 0, 0, 0},
        {"collapsed y", FlashMatrix(2, 4, 0, 0, 0, 0), 0, 2, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The -9 starting values show that every output is written on each row.
        float shear = -9, sx = -9, sy = -9, rotation = -9;
        row.matrix.decompose(shear, sx, sy, rotation);
        EXPECT_NEAR(shear, row.shear, 1e-6f);
        EXPECT_NEAR(sx, row.scaleX, 1e-6f);
        EXPECT_NEAR(sy, row.scaleY, 1e-6f);
        EXPECT_NEAR(rotation, row.rotation, 1e-6f);
        EXPECT_TRUE(std::isfinite(shear) && std::isfinite(sx) && std::isfinite(sy) &&
                    std::isfinite(rotation));
    }
}

// compose rebuilds the 2×2 part from the decomposed values and leaves the translation entries as
// they were.
TEST(FlashMatrixTest, ComposeAfterDecomposeGivesTheMatrixBack) {
    const FlashMatrix matrices[] = {
        FlashMatrix(1, 0, 3, 0, 1, 4),           FlashMatrix(0.5f, -1.2f, 3, 0.8f, 2, 4),
        FlashMatrix(-2, 0.3f, 0, 0.1f, 1.5f, 0), FlashMatrix(1, 0, 0, 0, -1, 0),
        FlashMatrix(0, 2, 7, 0, 3, 8),           FlashMatrix(0.2f, 0.2f, 0, -0.7f, 0.9f, 0),
    };
    for (const FlashMatrix& matrix : matrices) {
        float shear, sx, sy, rotation;
        matrix.decompose(shear, sx, sy, rotation);
        // The 9s must all be overwritten by compose; only m[2] and m[5] come from the original.
        FlashMatrix rebuilt(9, 9, matrix.m[2], 9, 9, matrix.m[5]);
        rebuilt.compose(shear, sx, sy, rotation);
        ExpectMatrixNear(rebuilt, matrix, 1e-5f);
    }
}

class DisplayTransformTest : public FlashTest {};

TEST_F(DisplayTransformTest, RotationShearAndScaleEditTheMatrixThroughTheCache) {
    LiveLeaf* leaf = NewLeaf("leaf");
    leaf->setPosition(5.0f, 6.0f);
    leaf->setRotation(kMatrixTestPi / 2);
    // A quarter turn gives the 2×2 part (0, -1; 1, 0) and keeps the translation (5, 6).
    const FlashMatrix m = leaf->getMatrix();
    EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[3], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[4], 0.0f, 1e-6f);
    EXPECT_EQ(m.m[2], 5.0f);
    EXPECT_EQ(m.m[5], 6.0f);
    float sx = 0, sy = 0;
    leaf->getScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    // The rotation reads back exactly as set, not recomputed from the rounded matrix entries.
    EXPECT_EQ(leaf->getRotation(), kMatrixTestPi / 2);

    leaf->setScale(2.0f, 3.0f);
    leaf->setShear(0.25f);
    // Changing scale and shear leaves the stored rotation exactly as it was.
    EXPECT_EQ(leaf->getRotation(), kMatrixTestPi / 2);
    leaf->getScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 3.0f);

    // A new matrix replaces the cached values.
    leaf->setMatrix(FlashMatrix(1, 0, 0, 0, -1, 0));
    leaf->getScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, -1.0f);
    EXPECT_EQ(leaf->getShear(), 0.0f);
    EXPECT_EQ(leaf->getRotation(), 0.0f);
}

// The matrix has determinant 0.5·2 + 1.2·0.8 = 1.96, so it can be inverted and each point returns
// within 1e-4.
TEST_F(DisplayTransformTest, ParentToLocalUndoesLocalToParent) {
    LiveLeaf* leaf = NewLeaf("leaf");
    leaf->setMatrix(FlashMatrix(0.5f, -1.2f, 3, 0.8f, 2, -4));
    for (float px : {0.0f, 1.5f, -20.0f}) {
        float x = px, y = px * 0.5f + 1.0f;
        leaf->localToParent(x, y);
        leaf->parentToLocal(x, y);
        EXPECT_NEAR(x, px, 1e-4f);
        EXPECT_NEAR(y, px * 0.5f + 1.0f, 1e-4f);
    }
}

TEST_F(DisplayTransformTest, AlphaIsStoredAsAByte) {
    struct Row {
        float alpha;
        int stored;
    };
    // Alpha × 255 is stored in one byte: 127.5 stores 127, 510 stores 254 (510 - 256), -127.5
    // stores 129 (-127 + 256), and huge, NaN and infinite values store 0.
    const Row rows[] = {{0.5f, 127},  {1.0f, 255}, {0.0f, 0}, {2.0f, 254},
                        {-0.5f, 129}, {1e20f, 0},  {NAN, 0},  {INFINITY, 0}};
    LiveLeaf* leaf = NewLeaf("leaf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.alpha);
        leaf->setAlpha(row.alpha);
        EXPECT_EQ(leaf->getColor().alpha, row.stored);
        // getAlpha reads back the stored byte over 255, not the value that was set.
        EXPECT_EQ(leaf->getAlpha(), row.stored / 255.0f);
    }
}

TEST_F(DisplayTransformTest, FlagsAndApplyTransform) {
    LiveLeaf* leaf = NewLeaf("leaf");
    EXPECT_TRUE(leaf->getVisible());
    EXPECT_TRUE(leaf->getHitTestDispatcher());
    EXPECT_FALSE(leaf->getHitTestTransparent());
    // Defaults: visible, a hit test dispatcher, not transparent, update rate 1.
    EXPECT_EQ(leaf->getUpdateRate(), 1.0f);
    leaf->setHitTestDispatcher(false);
    leaf->setHitTestTransparent(true);
    EXPECT_FALSE(leaf->getHitTestDispatcher());
    EXPECT_TRUE(leaf->getHitTestTransparent());
    EXPECT_TRUE(leaf->getVisible());

    LiveLeaf* other = NewLeaf("other");
    leaf->setMatrix(FlashMatrix(1, 0, 10, 0, 1, 0));
    leaf->setColor(Color(255, 128, 0, 255));
    other->setMatrix(FlashMatrix(2, 0, 0, 0, 2, 0));
    other->setColor(Color(128, 255, 255, 128));
    other->setVisible(false);
    // other's scale applies first, then leaf's translation: (2, 0, 10, 0, 2, 0); the colours
    // multiply channel by channel (255 × 128 / 255 = 128), and visibility ends false, as other's
    // is.
    leaf->applyTransform(other);
    EXPECT_EQ(leaf->getMatrix(), FlashMatrix(2, 0, 10, 0, 2, 0));
    EXPECT_EQ(leaf->getColor(), Color(128, 128, 0, 128));
    EXPECT_FALSE(leaf->getVisible());
}

}  // namespace
