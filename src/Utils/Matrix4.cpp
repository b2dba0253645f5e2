// Matrix products, inversion, builders and decomposition.
#include "Utils/Matrix4.h"

#include <cmath>

#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/Quaternion.h"

namespace math {

namespace {
// Tolerance for the near-equality shortcuts below and for operator!=.
constexpr float kEps = 0.00001f;
}  // namespace

// Reads 16 floats row by row, so pv[4] lands in m[1][0]. A null pointer leaves the
// default-constructed matrix.
Matrix4::Matrix4(const float* pv) : Matrix4() {
    Assert(pv != 0);
    if (pv == nullptr) {
        return;
    }
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = pv[i];
    }
}

// Exact comparison: any NaN or tiny rounding error makes the matrix not the identity.
bool Matrix4::IsIdentity() const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // == also takes a negative zero as zero.
            if (m[r][c] != (r == c ? 1.0f : 0.0f)) {
                return false;
            }
        }
    }
    return true;
}

bool Matrix4::IsEqual(const Matrix4& other, float eps) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Written as !(d < eps) so that a NaN element makes the matrices unequal; the bound is
            // strict, so an eps of 0 never matches.
            if (!(std::fabs(m[r][c] - other.m[r][c]) < eps)) {
                return false;
            }
        }
    }
    return true;
}

bool Matrix4::operator!=(const Matrix4& other) const {
    // Elements closer than 0.00001 count as equal, so != is false for matrices that differ only by
    // rounding.
    return !IsEqual(other, kEps);
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
    Matrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of this matrix times column j of other. With translation in the bottom row, a
            // row vector times A * B is moved by A first.
            result.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] +
                             m[i][2] * other.m[2][j] + m[i][3] * other.m[3][j];
        }
    }
    return result;
}

Matrix4& Matrix4::operator*=(const Matrix4& other) {
    // The product is built in a separate matrix before assigning, so m *= m reads no half-written
    // elements.
    return *this = *this * other;
}

Matrix4 Matrix4::operator*(float k) const {
    Matrix4 result(*this);
    result *= k;
    return result;
}

Matrix4& Matrix4::operator*=(float k) {
    // A factor within 0.00001 of 1 leaves the matrix untouched, so 1.000005 changes nothing.
    if (math::IsEqual(k, 1.0f, kEps)) {
        return *this;
    }
    for (auto& row : m) {
        for (float& e : row) {
            e *= k;
        }
    }
    return *this;
}

Matrix4 Matrix4::operator-(const Matrix4& other) const {
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = m[r][c] - other.m[r][c];
        }
    }
    return result;
}

Matrix4& Matrix4::operator+=(const Matrix4& other) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] += other.m[r][c];
        }
    }
    return *this;
}

Matrix4 Matrix4::Transpose() const {
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = m[c][r];
        }
    }
    return result;
}

Matrix4 Matrix4::Lerp(const Matrix4& other, float t) const {
    // Factors below 0.001 or above 0.999 return an end matrix exactly, which also clamps t outside
    // [0, 1]: t = -1 returns this matrix.
    if (t < 0.001f) {
        return *this;
    }
    if (t > 0.999f) {
        return other;
    }
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[r][c] = m[r][c] + (other.m[r][c] - m[r][c]) * t;
        }
    }
    return result;
}

Matrix4 Matrix4::Inverse(float* determinant) const {
    const float* a = Data();
    float inv[16];

    // Each inv entry is a signed 3x3 cofactor of the flat array, together forming the adjugate
    // that is divided by the determinant below.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // The determinant is expanded along the first row using the cofactors already computed.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant != nullptr) {
        *determinant = det;
    }
    // Only an exact 0 returns Zero, and the determinant is still written first. A determinant of
    // 1e-30 still divides and yields very large entries.
    if (det == 0.0f) {
        return Zero;
    }
    Matrix4 result(inv);
    result *= 1.0f / det;  // skipped when the factor is within 0.00001 of 1
    return result;
}

Matrix4 Matrix4::Translation(const Vector3& v) {
    return Translation(v.x, v.y, v.z);
}

Matrix4 Matrix4::Translation(float x, float y, float z) {
    Matrix4 result;
    // Translation sits in the bottom row, m[3][0..2], where Decompose reads it back.
    result.m[3][0] = x;
    result.m[3][1] = y;
    result.m[3][2] = z;
    return result;
}

Matrix4 Matrix4::Scaling(const Vector3& v) {
    return Scaling(v.x, v.y, v.z);
}

Matrix4 Matrix4::Scaling(float x, float y, float z) {
    Matrix4 result;
    result.m[0][0] = x;
    result.m[1][1] = y;
    result.m[2][2] = z;
    return result;
}

Matrix4 Matrix4::RotationY(float angle) {
    // An angle within 0.00001 of 0 returns Identity without calling Cos or Sin.
    if (math::IsEqual(angle, 0.0f, kEps)) {
        return Identity;
    }
    const float c = Cos(angle);
    const float s = Sin(angle);
    return Matrix4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix4 Matrix4::RotationAxis(const Vector3& axis, float angle) {
    // The axis is normalized first, so its length does not scale the rotation.
    const Vector3 n = axis.Normalized();
    const float x = n.x, y = n.y, z = n.z;
    const float c = Cos(angle);
    const float s = Sin(angle);
    // h is 1 - cos, the weight of the axis outer product in the rotation formula.
    const float h = 1.0f - c;
    return Matrix4(x * x * h + c, x * y * h + z * s, x * z * h - y * s, 0,  //
                   x * y * h - z * s, y * y * h + c, y * z * h + x * s, 0,  //
                   x * z * h + y * s, y * z * h - x * s, z * z * h + c, 0,  //
                   0, 0, 0, 1);
}

Matrix4 Matrix4::RotationYawPitchRoll(const Vector3& angles) {
    // All three angles within 0.00001 of 0 give Identity; otherwise angles.y is passed as yaw,
    // angles.x as pitch and angles.z as roll.
    if (math::IsEqual(angles.x, 0.0f, kEps) && math::IsEqual(angles.y, 0.0f, kEps) &&
        math::IsEqual(angles.z, 0.0f, kEps)) {
        return Identity;
    }
    return Quaternion::FromYawPitchRoll(angles.y, angles.x, angles.z).ToMatrix();
}

Matrix4 Matrix4::Compose(const Vector3& scale, const Quaternion& rotation,
                         const Vector3& translation) {
    const Matrix4 r = rotation.ToMatrix();
    const float s[3] = {scale.x, scale.y, scale.z};
    // Scales within 0.001 of 1 on every axis skip the multiplication, so a scale of 1.0005 is
    // treated as exactly 1.
    const bool unit = math::IsEqual(scale.x, 1.0f, 0.001f) &&
                      math::IsEqual(scale.y, 1.0f, 0.001f) && math::IsEqual(scale.z, 1.0f, 0.001f);
    Matrix4 result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The rotation block is transposed and row i is scaled by s[i]; column 3 is zeroed for
            // the first three rows.
            result.m[i][j] = unit ? r.m[j][i] : r.m[j][i] * s[i];
        }
        result.m[i][3] = 0.0f;
    }
    result.m[3][0] = translation.x;
    result.m[3][1] = translation.y;
    result.m[3][2] = translation.z;
    result.m[3][3] = 1.0f;
    return result;
}

void Matrix4::Decompose(Vector3& scale, Quaternion& rotation, Vector3& translation) const {
    // When every off-diagonal element is within 0.00001 of 0, the scale is taken from the diagonal
    // and keeps its sign, so Scaling(-1, 1, 1) decomposes to a scale x of -1. Otherwise each scale
    // is the length of its row and is never negative.
    const bool diagonal =
        math::IsEqual(m[0][1], 0.0f, kEps) && math::IsEqual(m[0][2], 0.0f, kEps) &&
        math::IsEqual(m[1][0], 0.0f, kEps) && math::IsEqual(m[1][2], 0.0f, kEps) &&
        math::IsEqual(m[2][0], 0.0f, kEps) && math::IsEqual(m[2][1], 0.0f, kEps);
    float s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = diagonal ? m[i][i] : Vector3(m[i][0], m[i][1], m[i][2]).Length();
    }
    scale = Vector3(s[0], s[1], s[2]);

    // Dividing each row by its scale leaves the rotation; for Scaling(2, 3, 4) the rows become
    // unit rows.
    Matrix4 r(*this);
    for (int i = 0; i < 3; ++i) {
        // A collapsed axis keeps its row: dividing by 0 would fill the rotation
        // with infinities.
        if (s[i] != 0.0f) {
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] /= s[i];
            }
        }
    }
    // r still holds the translation row when it is handed to FromMatrix.
    rotation = Quaternion::FromMatrix(r);
    // Translation is read back from the bottom row, matching Translation and Compose.
    translation = Vector3(m[3][0], m[3][1], m[3][2]);
}

}  // namespace math
