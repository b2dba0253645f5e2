// Vector3 operations that need square roots, trigonometry or matrices.
#include "Utils/Vector3.h"

#include <cmath>

#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/Matrix4.h"

namespace math {

Vector3 Vector3::operator/(float value) const {
    Assert(value != 0.0f);
    // Computes one reciprocal and multiplies by it, so results can differ in the last bit from
    // three separate divisions.
    return *this * (1.0f / value);
}

float Vector3::Length() const {
    return Sqrt(x * x + y * y + z * z);
}

float Vector3::Distance(const Vector3& v) const {
    return (*this - v).Length();
}

// A zero vector is left unchanged rather than divided by a zero length.
void Vector3::Normalize() {
    const float sq = x * x + y * y + z * z;
    if (sq > 0.0f) {
        const float inv = InvSqrt(sq);
        x *= inv;
        y *= inv;
        z *= inv;
    }
}

Vector3 Vector3::Normalized() const {
    Vector3 v(*this);
    v.Normalize();
    return v;
}

// t is not clamped: values outside 0..1 extrapolate along the line.
Vector3 Vector3::Lerp(const Vector3& v, float t) const {
    return *this + (v - *this) * t;
}

Vector3 Vector3::TransformCoord(const Matrix4& m) const {
    // Treats the vector as a row vector with w = 1. The translation comes from row 3, and there is
    // no perspective divide.
    return Vector3(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                   x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                   x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
}

Vector3 Vector3::TransformNormal(const Matrix4& m) const {
    // Like TransformCoord but without row 3, so directions and normals are not moved by
    // translation.
    return Vector3(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0],
                   x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1],
                   x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2]);
}

void RotateZ(Vector3& v, float angle) {
    const float c = Cos(angle);
    const float s = Sin(angle);
    // Both coordinates are computed from the old values before either is written.
    const float x = v.x * c - v.y * s;
    const float y = v.x * s + v.y * c;
    v.x = x;
    v.y = y;
}

float GetAngle(const Vector3& v1, const Vector3& v2) {
    Assert(v1.z == 0.0f && v2.z == 0.0f);
    const Vector3 a = v1.Normalized();
    const Vector3 b = v2.Normalized();
    float d = a.Dot(b);
    // Rounding can push the dot of two unit vectors past ±1, where acos would return NaN.
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    const float angle = std::acos(d);
    // A negative cross-product z means v2 lies clockwise of v1, so the result covers 0 up to 2pi:
    // (1,0,0) to (0,-1,0) gives 3pi/2.
    if (a.x * b.y - a.y * b.x < 0.0f) {
        return 2.0f * 3.14159265358979323846f - angle;
    }
    return angle;
}

}  // namespace math
