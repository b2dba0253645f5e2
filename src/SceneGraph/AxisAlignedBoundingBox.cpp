/*
 * Keeps an axis-aligned box as a minimum and a maximum corner. A new or reset box has its minimum
 * at +infinity and its maximum at -infinity, so it reads as empty and the first point extended
 * into it becomes both corners. Later points only push the corners outwards. Merge and Transform
 * test for emptiness first, because the infinite corners must never be used as coordinates.
 */
#include "SceneGraph/AxisAlignedBoundingBox.h"

#include <cmath>
#include <limits>

namespace SceneGraph {

namespace {
const float kBoxInfinity = std::numeric_limits<float>::infinity();
}

AxisAlignedBoundingBox::AxisAlignedBoundingBox() {
    Reset();
}

AxisAlignedBoundingBox::AxisAlignedBoundingBox(const math::Vector3& minimum,
                                               const math::Vector3& maximum)
    : _min(minimum), _max(maximum) {}

// With the corners inverted, the first Extend replaces both of them: extending by (1,2,3) makes
// both min and max (1,2,3).
void AxisAlignedBoundingBox::Reset() {
    _min = math::Vector3(kBoxInfinity, kBoxInfinity, kBoxInfinity);
    _max = math::Vector3(-kBoxInfinity, -kBoxInfinity, -kBoxInfinity);
}

bool AxisAlignedBoundingBox::IsEmpty() const {
    return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z;
}

// Each axis is tested against both corners on its own. A NaN coordinate fails every comparison and
// leaves that axis unchanged.
void AxisAlignedBoundingBox::Extend(const math::Vector3& point) {
    if (point.x > _max.x)
        _max.x = point.x;
    if (point.y > _max.y)
        _max.y = point.y;
    if (point.z > _max.z)
        _max.z = point.z;
    if (point.x < _min.x)
        _min.x = point.x;
    if (point.y < _min.y)
        _min.y = point.y;
    if (point.z < _min.z)
        _min.z = point.z;
}

void AxisAlignedBoundingBox::Merge(const AxisAlignedBoundingBox& other) {
    // Extending by the empty box's corners would stretch this box to infinity.
    if (other.IsEmpty()) {
        return;
    }
    Extend(other._min);
    Extend(other._max);
}

AxisAlignedBoundingBox AxisAlignedBoundingBox::Transform(const math::Matrix4& matrix) const {
    // The half-extent rule below would turn the infinite corners into NaN.
    if (IsEmpty()) {
        return AxisAlignedBoundingBox();
    }
    // The centre moves as a point, and the half-extent is rebuilt from the absolute values of rows
    // 0 to 2, so translation does not affect the size. Example: half (1,1,1) under a matrix with
    // m[0][0] = -2, otherwise identity, gives extents (2,1,1).
    const math::Vector3 centre = (_min + _max) * 0.5f;
    const math::Vector3 half = centre - _min;
    const math::Vector3 movedCentre = centre.TransformCoord(matrix);
    float extent[3];
    for (int j = 0; j < 3; ++j) {
        extent[j] = std::fabs(half.x * matrix.m[0][j]) + std::fabs(half.y * matrix.m[1][j]) +
                    std::fabs(half.z * matrix.m[2][j]);
    }
    const math::Vector3 movedHalf(extent[0], extent[1], extent[2]);
    return AxisAlignedBoundingBox(movedCentre - movedHalf, movedCentre + movedHalf);
}

}  // namespace SceneGraph
