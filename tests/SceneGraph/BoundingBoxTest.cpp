// The axis-aligned bounding box: the empty box, extending, merging and moving a
// box by a matrix with the half-extent rule.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneGraph/AxisAlignedBoundingBox.h"

namespace {

using SceneGraph::AxisAlignedBoundingBox;

// Each coordinate is compared within 1e-5 rather than exactly, so corners computed through matrix
// products need not match bit for bit.
void ExpectCorner(const math::Vector3& actual, float x, float y, float z) {
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
    EXPECT_NEAR(actual.z, z, 1e-5f);
}

// An empty box keeps its minimum at +infinity and its maximum at -infinity, so the first Extend
// sets both corners to that one point.
TEST(BoundingBox, EmptyBoxExtendsToItsFirstPointAndMergesAsNothing) {
    AxisAlignedBoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(std::isinf(box.GetMin().x) && box.GetMin().x > 0);
    EXPECT_TRUE(std::isinf(box.GetMax().z) && box.GetMax().z < 0);

    box.Extend(math::Vector3(1, -2, 3));
    EXPECT_FALSE(box.IsEmpty());
    ExpectCorner(box.GetMin(), 1, -2, 3);
    ExpectCorner(box.GetMax(), 1, -2, 3);

    box.Extend(math::Vector3(-1, 4, 3));
    // Merging a default-constructed box must leave the corners as they were, because its +infinity
    // minimum and -infinity maximum lose every min and max comparison.
    box.Merge(AxisAlignedBoundingBox());
    ExpectCorner(box.GetMin(), -1, -2, 3);
    ExpectCorner(box.GetMax(), 1, 4, 3);

    AxisAlignedBoundingBox other(math::Vector3(0, 0, -5), math::Vector3(2, 1, 0));
    box.Merge(other);
    ExpectCorner(box.GetMin(), -1, -2, -5);
    ExpectCorner(box.GetMax(), 2, 4, 3);

    box.Reset();
    EXPECT_TRUE(box.IsEmpty());
}

// Each expected box comes from moving the centre as a point and summing the absolute 3x3 entries
// times the half extents. For the rotation, centre (1,3,3) goes to (-3,1,3) and half extents
// (1,2,1) become (2,1,1), giving (-5,0,2) to (-1,2,4).
TEST(BoundingBox, TransformFollowsTheHalfExtentRule) {
    // A rotation of 90 degrees about z: x goes to y, y to -x (row vectors).
    const math::Matrix4 rotateZ(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const math::Matrix4 scaleMove(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5f, 0, 10, 20, 30, 1);
    struct Case {
        const char* name;
        math::Matrix4 matrix;
        math::Vector3 min, max;
    } cases[] = {
        {"identity", math::Matrix4(), {0, 1, 2}, {2, 5, 4}},
        {"rotation about z", rotateZ, {-5, 0, 2}, {-1, 2, 4}},
        {"scale and translation", scaleMove, {10, 23, 31}, {14, 35, 32}},
    };
    const AxisAlignedBoundingBox box(math::Vector3(0, 1, 2), math::Vector3(2, 5, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisAlignedBoundingBox moved = box.Transform(c.matrix);
        ExpectCorner(moved.GetMin(), c.min.x, c.min.y, c.min.z);
        ExpectCorner(moved.GetMax(), c.max.x, c.max.y, c.max.z);
    }

    // Corners at infinity meet the zero entries of scaleMove, and 0 times infinity is NaN; the
    // result must still read as empty, with neither corner NaN.
    const AxisAlignedBoundingBox empty = AxisAlignedBoundingBox().Transform(scaleMove);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(std::isnan(empty.GetMin().x) || std::isnan(empty.GetMax().x));
}

}  // namespace
