// 3D vector of floats: positions, directions, angles, corners of quads.
//
// Points transform as row vectors: p * M, translation in the matrix's fourth row.
// Depends on the checks and the maths helpers; Matrix4 is only declared here.
#pragma once

namespace math {

class Matrix4;

class Vector3 {
public:
    float x;
    float y;
    float z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3 operator*(float k) const { return Vector3(x * k, y * k, z * k); }
    // Division by zero is reported and gives infinities.
    Vector3 operator/(float value) const;

    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed.
    Vector3 Cross(const Vector3& v) const {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    float Length() const;
    float Distance(const Vector3& v) const;

    // Scales to length 1; the zero vector stays zero.
    void Normalize();
    Vector3 Normalized() const;

    // this + (v - this) * t, t not clamped.
    Vector3 Lerp(const Vector3& v, float t) const;

    // The point times the matrix, the fourth row added as translation.
    Vector3 TransformCoord(const Matrix4& m) const;
    // The direction times the matrix's 3x3 part.
    Vector3 TransformNormal(const Matrix4& m) const;
};

inline Vector3 operator*(float k, const Vector3& v) {
    return v * k;
}

// Rotates v about the z axis by angle radians, in place.
void RotateZ(Vector3& v, float angle);

// The angle in [0, 2 pi) from v1 to v2 in the xy plane, counter-clockwise with y
// up. Both vectors must have z == 0.
float GetAngle(const Vector3& v1, const Vector3& v2);

}  // namespace math
