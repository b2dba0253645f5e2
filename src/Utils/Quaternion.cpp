// Quaternion conversions and spherical interpolation.
#include "Utils/Quaternion.h"

#include <cmath>

#include "Utils/Math.h"

namespace math {

// Compares component by component within eps. q and -q encode the same rotation but compare
// unequal here.
bool Quaternion::IsEqual(const Quaternion& q, float eps) const {
    return math::IsEqual(x, q.x, eps) && math::IsEqual(y, q.y, eps) && math::IsEqual(z, q.z, eps) &&
           math::IsEqual(w, q.w, eps);
}

Matrix4 Quaternion::ToMatrix() const {
    // A quaternion within 1e-5 of a default-constructed one returns Identity without doing the
    // arithmetic.
    if (IsEqual(Quaternion(), 0.00001f)) {
        return Matrix4::Identity;
    }
    // This expects a unit quaternion. FromMatrix reads the same layout back: here m[1][2] -
    // m[2][1] = 4wx.
    return Matrix4(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,  //
                   2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,  //
                   2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,  //
                   0, 0, 0, 1);
}

Quaternion Quaternion::FromMatrix(const Matrix4& matrix) {
    const auto& m = matrix.m;
    // The branch is chosen by the larger of the trace and the diagonal entries, which keeps a well
    // above zero so the sqrt and the division stay precise. For the identity matrix: t = 3, a = 4,
    // s = 0.25, so w = 1 and x = y = z = 0.
    const float t = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    if (t > 0.0f) {
        const float a = t + 1.0f;
        const float s = 0.5f / std::sqrt(a);
        q.w = a * s;
        q.x = (m[1][2] - m[2][1]) * s;
        q.y = (m[2][0] - m[0][2]) * s;
        q.z = (m[0][1] - m[1][0]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float a = m[0][0] - m[1][1] - m[2][2] + 1.0f;
        const float s = 0.5f / std::sqrt(a);
        q.x = a * s;
        q.y = (m[0][1] + m[1][0]) * s;
        q.z = (m[2][0] + m[0][2]) * s;
        q.w = (m[1][2] - m[2][1]) * s;
    } else if (m[1][1] > m[2][2]) {
        const float a = m[1][1] - m[0][0] - m[2][2] + 1.0f;
        const float s = 0.5f / std::sqrt(a);
        q.y = a * s;
        q.x = (m[0][1] + m[1][0]) * s;
        q.z = (m[1][2] + m[2][1]) * s;
        q.w = (m[2][0] - m[0][2]) * s;
    } else {
        const float a = m[2][2] - m[0][0] - m[1][1] + 1.0f;
        const float s = 0.5f / std::sqrt(a);
        q.z = a * s;
        q.x = (m[2][0] + m[0][2]) * s;
        q.y = (m[1][2] + m[2][1]) * s;
        q.w = (m[0][1] - m[1][0]) * s;
    }
    return q;
}

Quaternion Quaternion::FromYawPitchRoll(float yaw, float pitch, float roll) {
    // Angles are halved because a quaternion carries half the rotation angle. All-zero angles give
    // (0, 0, 0, 1).
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    return Quaternion(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr,
                      cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr);
}

Quaternion Quaternion::Slerp(const Quaternion& q2, float t) const {
    // A t within 0.001 of either end returns that endpoint exactly, skipping the trigonometry.
    if (math::IsEqual(t, 0.0f, 0.001f)) {
        return *this;
    }
    if (math::IsEqual(t, 1.0f, 0.001f)) {
        return q2;
    }
    Quaternion to = q2;
    float d = x * to.x + y * to.y + z * to.z + w * to.w;
    // A negative dot means the arcs go the long way round; negating q2 keeps the same rotation and
    // takes the shorter arc.
    if (d < 0.0f) {
        to = Quaternion(-to.x, -to.y, -to.z, -to.w);
        d = -d;
    }
    float w1 = 1.0f - t;
    float w2 = t;
    // As d nears 1, sin(a) nears 0, so the linear weights are kept instead. For d = 0 and t = 0.5:
    // a = pi/2, and both weights are sin(pi/4) ≈ 0.707.
    if (1.0f - d > 0.00001f) {
        const float a = std::acos(d);
        const float sa = std::sin(a);
        w1 = std::sin((1.0f - t) * a) / sa;
        w2 = std::sin(t * a) / sa;
    }
    return Quaternion(x * w1 + to.x * w2, y * w1 + to.y * w2, z * w1 + to.z * w2,
                      w * w1 + to.w * w2);
}

}  // namespace math
