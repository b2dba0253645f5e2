// SceneGraph::AxisAlignedBoundingBox: a box along the axes, given by its minimum and
// maximum corners. The empty box runs from +infinity to -infinity, so that the
// first point it is extended by becomes the whole box.
// Depends on the vector and matrix value types.
#pragma once

#include "Utils/Matrix4.h"
#include "Utils/Vector3.h"

namespace SceneGraph {

class AxisAlignedBoundingBox {
public:
    AxisAlignedBoundingBox();
    AxisAlignedBoundingBox(const math::Vector3& minimum, const math::Vector3& maximum);

    void Reset();
    bool IsEmpty() const;
    void Extend(const math::Vector3& point);
    // Merging an empty box changes nothing.
    void Merge(const AxisAlignedBoundingBox& other);
    // The box around this box moved by the matrix (row vectors, translation in the
    // fourth row). The empty box stays empty.
    AxisAlignedBoundingBox Transform(const math::Matrix4& matrix) const;

    const math::Vector3& GetMin() const { return _min; }
    const math::Vector3& GetMax() const { return _max; }

private:
    math::Vector3 _min;
    math::Vector3 _max;
};

}  // namespace SceneGraph
