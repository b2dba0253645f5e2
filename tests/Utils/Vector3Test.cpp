/*
 * Tests math::Vector3 arithmetic, dot and cross products, length, distance and Lerp. It also
 * covers normalisation, the divide-by-zero check, the planar angle from GetAngle, rotation about
 * z, and transforming points and normals through a Matrix4. Float results are compared per
 * component within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/ReportRecorder.h"
#include "Utils/Matrix4.h"
#include "Utils/Vector3.h"

using math::Vector3;

namespace {
const float kPi = 3.14159265358979f;

// Checks each component within eps, by default 1e-5, since results such as 0.6 and 0.8 are not
// exact in float.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Vector3, ArithmeticDotCrossLength) {
    const Vector3 a(1, 2, 3), b(4, 5, 6);
    ExpectNear(a + b, Vector3(5, 7, 9));
    ExpectNear(a - b, Vector3(-3, -3, -3));
    ExpectNear(-a, Vector3(-1, -2, -3));
    ExpectNear(2.0f * a, a * 2.0f);
    ExpectNear(a / 2.0f, Vector3(0.5f, 1, 1.5f));
    Vector3 c = a;
    c += b;
    c -= Vector3(1, 1, 1);
    ExpectNear(c, Vector3(4, 6, 8));
    EXPECT_FLOAT_EQ(a.Dot(b), 32.0f);
    ExpectNear(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    ExpectNear(a.Cross(b), Vector3(-3, 6, -3));
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).Length(), 7.0f);
    EXPECT_FLOAT_EQ(Vector3(1, 1, 1).Distance(Vector3(3, 4, 7)), 7.0f);
    // The result fits a + (b - a) * t: (1,2,3) + 2 * (3,3,3) = (7,8,9).
    ExpectNear(a.Lerp(b, 2.0f), Vector3(7, 8, 9));  // t is not clamped
}

TEST(Vector3, NormalizeLeavesZeroAloneAndDivisionByZeroIsReported) {
    ExpectNear(Vector3(0, 3, 4).Normalized(), Vector3(0, 0.6f, 0.8f));
    Vector3 zero;
    zero.Normalize();  // no report expected
    ExpectNear(zero, Vector3());

    testsupport::ReportRecorder rec;
    // Division by zero reports the failed check but still divides, giving infinities.
    const Vector3 inf = Vector3(1, 1, 1) / 0.0f;
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "value != 0.0f");
    EXPECT_TRUE(std::isinf(inf.x));
}

TEST(Vector3, GetAngleGrowsCounterClockwiseThroughAllQuadrants) {
    const Vector3 x(1, 0, 0);
    const struct {
        Vector3 to;
        float angle;
    } cases[] = {
        {{1, 0, 0}, 0.0f},          {{0, 1, 0}, kPi / 2},      {{-1, 0, 0}, kPi},
        {{0, -1, 0}, 3 * kPi / 2},  {{1, 1, 0}, kPi / 4},      {{-3, 3, 0}, 3 * kPi / 4},
        {{-2, -2, 0}, 5 * kPi / 4}, {{5, -5, 0}, 7 * kPi / 4},
    };
    for (const auto& c : cases) {
        // The angle runs counter-clockwise from the first vector to the second, so (0,-1) gives
        // 3π/2 rather than -π/2. The next check shows that neither length nor the starting
        // direction matters.
        EXPECT_NEAR(math::GetAngle(x, c.to), c.angle, 1e-5f) << c.to.x << "," << c.to.y;
    }
    EXPECT_NEAR(math::GetAngle(Vector3(0, 2, 0), Vector3(-1, 0, 0)), kPi / 2, 1e-5f);

    testsupport::ReportRecorder rec;
    // Both vectors must lie in the z = 0 plane, and a nonzero z is reported.
    math::GetAngle(Vector3(1, 0, 1), Vector3(0, 1, 0));
    EXPECT_TRUE(rec.HasMessage("v1.z == 0.0f && v2.z == 0.0f"));
}

TEST(Vector3, RotateZAndMatrixTransforms) {
    Vector3 v(1, 0, 5);
    // Turning a quarter turn about z moves (1,0) to (0,1) and leaves z at 5.
    math::RotateZ(v, kPi / 2);
    ExpectNear(v, Vector3(0, 1, 5));

    const math::Matrix4 m =
        math::Matrix4::Scaling(2, 3, 4) * math::Matrix4::Translation(10, 20, 30);
    ExpectNear(Vector3(1, 1, 1).TransformCoord(m), Vector3(12, 23, 34));
    ExpectNear(Vector3(1, 1, 1).TransformNormal(m), Vector3(2, 3, 4));
}
