/*
 * Checks Matrix4 and Quaternion: construction, the row-vector product order, tolerance
 * comparisons, and the snapping of near-identity and near-end results. It also covers inverses,
 * the rotation builders and their agreement with quaternions, and composing and decomposing scale,
 * rotation and translation. The helpers compare matrices element by element with plain ==. They
 * treat q and -q as one rotation, since conversions may return either sign.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/ReportRecorder.h"
#include "Utils/Matrix4.h"
#include "Utils/Quaternion.h"

using math::Matrix4;
using math::Quaternion;
using math::Vector3;

namespace {
const float kPi = 3.14159265358979f;

// Exact element-wise comparison, used where a result is expected to be snapped to an exact value
// rather than merely close.
bool AllEqual(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (a.m[r][c] != b.m[r][c]) {
                return false;
            }
        }
    }
    return true;
}

// Scales the four components to unit length; every caller here passes a nonzero quaternion.
Quaternion Normalized(float x, float y, float z, float w) {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return Quaternion(x / n, y / n, z / n, w / n);
}

// q and -q give the same rotation, so either sign passes.
bool SameRotation(const Quaternion& a, const Quaternion& b, float eps = 1e-5f) {
    return a.IsEqual(b, eps) || a.IsEqual(Quaternion(-b.x, -b.y, -b.z, -b.w), eps);
}
}  // namespace

TEST(Matrix4, IdentityAndConstruction) {
    EXPECT_TRUE(Matrix4().IsIdentity());
    EXPECT_TRUE(Matrix4::Identity.IsIdentity());
    EXPECT_FALSE(Matrix4::Zero.IsIdentity());

    // -0.0f compares equal to 0.0f, so this still counts as identity. The value just above 1 below
    // shows that IsIdentity applies no tolerance.
    Matrix4 negZero;
    negZero.m[0][1] = -0.0f;
    EXPECT_TRUE(negZero.IsIdentity());
    Matrix4 nearly;
    nearly.m[2][2] = 1.0000001f;
    EXPECT_FALSE(nearly.IsIdentity());

    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The 16 floats are read row by row, so v[6] = 7 lands in m[1][2].
    const Matrix4 fromPtr(v);
    EXPECT_EQ(fromPtr.m[1][2], 7.0f);
    EXPECT_EQ(fromPtr.Data()[15], 16.0f);
    EXPECT_TRUE(AllEqual(fromPtr, Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)));

    testsupport::ReportRecorder rec;
    // A null pointer is reported and leaves the identity in place.
    const Matrix4 fromNull(static_cast<const float*>(nullptr));
    EXPECT_TRUE(rec.HasMessage("pv != 0"));
    EXPECT_TRUE(fromNull.IsIdentity());
}

TEST(Matrix4, ProductAppliesTheLeftFactorFirst) {
    // With row vectors the point meets the left factor first: translate then scale gives (1 + 1) *
    // 2 = 4, and scale then translate via *= gives 1 * 2 + 1 = 3.
    const Matrix4 tThenS = Matrix4::Translation(1, 0, 0) * Matrix4::Scaling(2, 2, 2);
    EXPECT_FLOAT_EQ(Vector3(1, 0, 0).TransformCoord(tThenS).x, 4.0f);
    Matrix4 sThenT = Matrix4::Scaling(2, 2, 2);
    sThenT *= Matrix4::Translation(1, 0, 0);
    EXPECT_FLOAT_EQ(Vector3(1, 0, 0).TransformCoord(sThenT).x, 3.0f);
}

TEST(Matrix4, ToleranceComparisonsAndScalarShortcut) {
    Matrix4 a;
    a.m[3][0] = 0.00001f;
    EXPECT_TRUE(a != Matrix4());  // a difference of exactly 0.00001 counts
    a.m[3][0] = 0.000009f;
    EXPECT_FALSE(a != Matrix4());
    EXPECT_TRUE(a.IsEqual(Matrix4(), 0.0001f));

    Matrix4 b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(AllEqual(b * 1.000005f, b));  // within 0.00001 of 1: unchanged
    // 16 * 2 = 32 in the corner, while the scale of 1.000005 above changed nothing.
    EXPECT_EQ((b * 2.0f).m[3][3], 32.0f);
    b *= 0.5f;
    EXPECT_EQ(b.m[0][1], 1.0f);

    Matrix4 c;
    // A default-constructed Matrix4 is the identity, so adding it doubles the diagonal to 2 and
    // subtracting it restores 1.
    c += Matrix4();
    EXPECT_EQ(c.m[1][1], 2.0f);
    EXPECT_EQ((c - Matrix4()).m[1][1], 1.0f);
    // Translation sits in row 3 (m[3][0..2]), so transposing moves z = 3 into m[2][3].
    EXPECT_EQ(Matrix4::Translation(1, 2, 3).Transpose().m[2][3], 3.0f);
}

TEST(Matrix4, LerpSnapsToItsEnds) {
    const Matrix4 a = Matrix4::Translation(0, 0, 0);
    const Matrix4 b = Matrix4::Translation(10, 0, 0);
    // t values of 0.0009 and 0.9991 are close enough to an end to return it exactly; 0.25
    // interpolates, giving 10 * 0.25 = 2.5.
    EXPECT_TRUE(AllEqual(a.Lerp(b, 0.0009f), a));
    EXPECT_TRUE(AllEqual(a.Lerp(b, 0.9991f), b));
    EXPECT_FLOAT_EQ(a.Lerp(b, 0.25f).m[3][0], 2.5f);
}

TEST(Matrix4, InverseOfSingularIsZeroWithItsDeterminant) {
    // Row 1 is twice row 0, so the determinant is 0. Inverse returns Zero and still writes the
    // determinant through the pointer.
    const Matrix4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
    float det = 99.0f;
    EXPECT_TRUE(AllEqual(singular.Inverse(&det), Matrix4::Zero));
    EXPECT_EQ(det, 0.0f);
    // Zero scale on one axis is singular too, and the determinant pointer may be left out.
    EXPECT_TRUE(AllEqual(Matrix4::Scaling(0, 1, 1).Inverse(), Matrix4::Zero));
}

TEST(Matrix4, InverseUndoesTheMatrix) {
    float det = 0.0f;
    const Matrix4 inv = Matrix4::Translation(1, 2, 3).Inverse(&det);
    // A translation has determinant 1, and its inverse is the opposite translation.
    EXPECT_EQ(det, 1.0f);
    EXPECT_TRUE(inv.IsEqual(Matrix4::Translation(-1, -2, -3), 1e-6f));

    const Matrix4 m = Matrix4::RotationAxis(Vector3(1, 2, 3), 0.7f) * Matrix4::Scaling(2, 3, 0.5f) *
                      Matrix4::Translation(4, -5, 6);
    m.Inverse(&det);
    // Rotation and translation each contribute 1, so the determinant is the scale product 2 * 3 *
    // 0.5 = 3.
    EXPECT_NEAR(det, 3.0f, 1e-4f);
    EXPECT_TRUE((m * m.Inverse()).IsEqual(Matrix4(), 1e-5f));
    EXPECT_TRUE((m.Inverse() * m).IsEqual(Matrix4(), 1e-5f));
}

TEST(Matrix4, RotationBuildersAgree) {
    // An angle this small yields the exact identity.
    EXPECT_TRUE(Matrix4::RotationY(0.000001f).IsIdentity());
    const Matrix4 ry = Matrix4::RotationY(kPi / 2);
    // A quarter turn about y takes +x to -z.
    const Vector3 v = Vector3(1, 0, 0).TransformCoord(ry);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);

    for (float a : {0.3f, 1.2f, -2.0f}) {
        // The axis (0, 5, 0) is not unit length, so matching RotationY shows that RotationAxis
        // normalizes it; yaw alone also matches RotationY.
        EXPECT_TRUE(
            Matrix4::RotationAxis(Vector3(0, 5, 0), a).IsEqual(Matrix4::RotationY(a), 1e-6f));
        EXPECT_TRUE(
            Matrix4::RotationYawPitchRoll(Vector3(0, a, 0)).IsEqual(Matrix4::RotationY(a), 1e-6f));
    }
    // Near-zero angles produce exactly the identity here as well.
    EXPECT_TRUE(Matrix4::RotationYawPitchRoll(Vector3(0.000001f, 0, -0.000001f)).IsIdentity());
    // Roll turns x towards y, pitch turns y towards z.
    const Vector3 r =
        Vector3(1, 0, 0).TransformCoord(Matrix4::RotationYawPitchRoll(Vector3(0, 0, kPi / 2)));
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    const Vector3 p =
        Vector3(0, 1, 0).TransformCoord(Matrix4::RotationYawPitchRoll(Vector3(kPi / 2, 0, 0)));
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // A zero axis stays zero: only the homogeneous corner remains.
    const Matrix4 zeroAxis = Matrix4::RotationAxis(Vector3(), 1.0f);
    // With a zero axis the cos term still fills the diagonal, and the corner stays 1.
    EXPECT_FLOAT_EQ(zeroAxis.m[0][0], std::cos(1.0f));
    EXPECT_FLOAT_EQ(zeroAxis.m[3][3], 1.0f);
}

TEST(Quaternion, FromMatrixInvertsToMatrixInEveryBranch) {
    // Trace above 0, then x, y and z the largest diagonal element.
    const Quaternion cases[] = {Normalized(0.1f, 0.2f, 0.3f, 0.9f),
                                Normalized(0.9f, 0.2f, 0.1f, 0.05f),
                                Normalized(0.1f, 0.95f, 0.2f, 0.05f),
                                Normalized(0.2f, 0.1f, 0.97f, -0.05f), Quaternion(0, 0, 0, 1)};
    // The round trip may flip the sign of every component, which SameRotation accepts.
    for (const Quaternion& q : cases) {
        const Quaternion back = Quaternion::FromMatrix(q.ToMatrix());
        EXPECT_TRUE(SameRotation(back, q)) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(Quaternion, YawPitchRollMatchesTheMatrixBuilders) {
    // A yaw alone is a turn about y, so the quaternion's matrix equals RotationY.
    const Quaternion q = Quaternion::FromYawPitchRoll(0.4f, 0, 0);
    EXPECT_TRUE(q.ToMatrix().IsEqual(Matrix4::RotationY(0.4f), 1e-6f));
    EXPECT_TRUE(Quaternion().ToMatrix().IsIdentity());
}

TEST(Quaternion, SlerpEndsMidpointAndShorterArc) {
    const Quaternion q1 = Normalized(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternion q2 = Normalized(-0.4f, 0.1f, 0.2f, 0.5f);
    const Quaternion a = q1.Slerp(q2, 0.0005f);
    // t values of 0.0005 and 0.9995 return the end quaternions exactly, compared here without
    // tolerance.
    EXPECT_TRUE(a.x == q1.x && a.y == q1.y && a.z == q1.z && a.w == q1.w);
    const Quaternion b = q1.Slerp(q2, 0.9995f);
    EXPECT_TRUE(b.x == q2.x && b.y == q2.y && b.z == q2.z && b.w == q2.w);

    const Quaternion minus(-q1.x, -q1.y, -q1.z, -q1.w);
    // -q1 is the same rotation as q1, so the shorter arc has zero length. The midpoint is q1
    // itself rather than a blend that cancels towards zero.
    EXPECT_TRUE(q1.Slerp(minus, 0.5f).IsEqual(q1, 1e-6f));

    // Halfway from no rotation to a quarter turn about z is an eighth turn.
    const Quaternion quarter(0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
    const Quaternion eighth(0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
    EXPECT_TRUE(Quaternion().Slerp(quarter, 0.5f).IsEqual(eighth, 1e-6f));
}

TEST(Matrix4, ComposeAndDecompose) {
    const Quaternion q = Normalized(0.1f, 0.2f, 0.3f, 0.9f);
    const Matrix4 m = Matrix4::Compose(Vector3(2, 3, 4), q, Vector3(5, 6, 7));
    // Translation goes into row 3, and the last column keeps 0, 0, 0, 1.
    EXPECT_EQ(m.m[3][0], 5.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);

    // The 3x3 part of a unit-scale compose is the transposed rotation matrix.
    const Matrix4 unit = Matrix4::Compose(Vector3(1.0005f, 1, 1), q, Vector3());
    // A scale of 1.0005 is treated as exactly 1, since any real scaling would exceed the 1e-6
    // tolerance.
    EXPECT_TRUE(unit.IsEqual(q.ToMatrix().Transpose(), 1e-6f));

    Vector3 s, t;
    Quaternion r;
    m.Decompose(s, r, t);
    // Each scale factor is recovered as the length of its axis row: 2, 3 and 4.
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_NEAR(s.z, 4.0f, 1e-5f);
    EXPECT_EQ(t.z, 7.0f);
    // Decompose reads the rotation rows as ToMatrix lays them out, so the
    // transposed rotation comes back as the inverse (conjugate) quaternion.
    EXPECT_TRUE(SameRotation(r, Quaternion(-q.x, -q.y, -q.z, q.w)));

    // A pure scaling is read from the diagonal, signs included.
    Matrix4::Scaling(-2, 3, 1).Decompose(s, r, t);
    EXPECT_EQ(s.x, -2.0f);
    EXPECT_TRUE(SameRotation(r, Quaternion()));

    // A collapsed axis does not fill the rotation with infinities.
    Matrix4::Scaling(0, 1, 1).Decompose(s, r, t);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) &&
                std::isfinite(r.w));
}
