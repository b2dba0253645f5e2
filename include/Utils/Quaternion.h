// Rotation quaternion (x, y, z, w); the default is the identity rotation.
//
// Conversions follow Matrix4's conventions (row vectors, yaw about y, pitch
// about x, roll about z). Depends on Matrix4.
#pragma once

#include "Utils/Matrix4.h"

namespace math {

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // All four components within eps.
    bool IsEqual(const Quaternion& q, float eps) const;

    Matrix4 ToMatrix() const;
    // From the 3x3 part of a pure rotation matrix; the inverse of ToMatrix.
    static Quaternion FromMatrix(const Matrix4& m);
    static Quaternion FromYawPitchRoll(float yaw, float pitch, float roll);

    // Spherical interpolation to q2 along the shorter arc; not normalised.
    Quaternion Slerp(const Quaternion& q2, float t) const;
};

}  // namespace math
