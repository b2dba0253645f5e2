// 4x4 float matrix for 2D and 3D transforms.
//
// Row-vector convention: a point is multiplied on the left (p * M), so the
// translation sits in row 3 and A * B applies A first. Angles are in radians;
// rotations use yaw about y, pitch about x and roll about z.
// Depends on Vector3; Quaternion is only declared here.
#pragma once

#include "Utils/Vector3.h"

namespace math {

class Quaternion;

class Matrix4 {
public:
    // m[r][c]: row r, column c.
    float m[4][4];

    // The identity.
    constexpr Matrix4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                      float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                      float m32, float m33)
        : m{{m00, m01, m02, m03},
            {m10, m11, m12, m13},
            {m20, m21, m22, m23},
            {m30, m31, m32, m33}} {}
    // Copies 16 floats in row order; a null pointer is reported and gives the
    // identity.
    explicit Matrix4(const float* pv);

    static const Matrix4 Identity;
    // All elements 0: what inverting a singular matrix gives.
    static const Matrix4 Zero;

    // The 16 floats in row order, as GL uploads them.
    const float* Data() const { return &m[0][0]; }

    // Off-diagonal elements must be 0 (either sign), the diagonal exactly 1.
    bool IsIdentity() const;
    // True when every element differs by less than eps.
    bool IsEqual(const Matrix4& other, float eps) const;
    // Not equal within 0.00001.
    bool operator!=(const Matrix4& other) const;

    Matrix4 operator*(const Matrix4& other) const;
    Matrix4& operator*=(const Matrix4& other);
    // Every element times k; a factor within 0.00001 of 1 changes nothing.
    Matrix4 operator*(float k) const;
    Matrix4& operator*=(float k);
    Matrix4 operator-(const Matrix4& other) const;
    Matrix4& operator+=(const Matrix4& other);

    Matrix4 Transpose() const;
    // Element-wise; t below 0.001 or above 0.999 gives an exact copy of an end.
    Matrix4 Lerp(const Matrix4& other, float t) const;
    // The inverse by cofactors; a determinant of exactly 0 gives Zero. The
    // determinant is stored in *determinant when given.
    Matrix4 Inverse(float* determinant = nullptr) const;

    static Matrix4 Translation(const Vector3& v);
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(const Vector3& v);
    static Matrix4 Scaling(float x, float y, float z);
    static Matrix4 RotationY(float angle);
    // About a normalised copy of axis (a zero axis stays zero).
    static Matrix4 RotationAxis(const Vector3& axis, float angle);
    // Angles as (pitch, yaw, roll) in (x, y, z).
    static Matrix4 RotationYawPitchRoll(const Vector3& angles);

    // Scale, rotation and translation into one matrix. The 3x3 part is the
    // transpose of Quaternion::ToMatrix's, scaled row by row.
    static Matrix4 Compose(const Vector3& scale, const Quaternion& rotation,
                           const Vector3& translation);
    // The counterpart of Compose for a matrix without shear.
    void Decompose(Vector3& scale, Quaternion& rotation, Vector3& translation) const;
};

inline constexpr Matrix4 Matrix4::Identity{};
inline constexpr Matrix4 Matrix4::Zero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace math
