/*
 * Checks the 2-D value types. Integer and float points are tested with their arithmetic, and float
 * points report coordinates outside the range they accept yet keep them. Integer rectangles are
 * tested for half-open containment, clamped intersection and orientation, along with float
 * rectangles built from integer ones and the four-flag ClipEdges. A ReportRecorder captures
 * reports so the tests can count them and check the failed condition text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Support/ReportRecorder.h"
#include "Utils/ClipEdges.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"

TEST(IPoint, AddChangesAndReturnsTheSamePoint) {
    IPoint a(1, 2);
    // Add changes the point in place and returns a reference to it, so calls can chain.
    IPoint& r = a.Add(IPoint(3, 4));
    EXPECT_EQ(&r, &a);
    EXPECT_EQ(a, IPoint(4, 6));
    EXPECT_EQ(IPoint(1, 2) + IPoint(3, 4), IPoint(4, 6));
    EXPECT_EQ(IPoint(1, 2) - IPoint(3, 5), IPoint(-2, -3));
    EXPECT_EQ(IPoint(2, -3) * 4, IPoint(8, -12));
    EXPECT_EQ(IPoint(), IPoint(0, 0));
}

TEST(FPoint, RangeChecksReportButKeepTheValues) {
    testsupport::ReportRecorder rec;
    // ±16777216 is accepted without a report, while 3e7 lies outside and is reported.
    FPoint inside(16777216.0f, -16777216.0f);
    EXPECT_EQ(rec.Count(), 0u);

    FPoint far(3e7f, 1.0f);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "-INT_FLOAT_RANGE <= x && x <= INT_FLOAT_RANGE");
    // The reported value is stored as given, not clamped.
    EXPECT_EQ(far.x, 3e7f);

    rec.Clear();
    // NaN fails both comparisons in the check, so it is reported on y.
    FPoint nan(0.0f, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "-INT_FLOAT_RANGE <= y && y <= INT_FLOAT_RANGE");

    rec.Clear();
    // Converting from IPoint goes through the same range check.
    FPoint fromInt(IPoint(20000000, 3));
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(fromInt.x, 20000000.0f);
}

TEST(FPoint, LengthNormalizeAndRounding) {
    EXPECT_FLOAT_EQ(FPoint(3, 4).Length(), 5.0f);

    FPoint p(3, 4);
    p.Normalize();
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);

    testsupport::ReportRecorder rec;
    FPoint zero;
    zero.Normalize();
    // Normalizing a zero-length point is reported and leaves it at zero instead of dividing by
    // zero.
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "false");
    EXPECT_EQ(zero, FPoint(0, 0));

    // Rounding sends halves away from zero: -1.5 becomes -2 and 2.5 becomes 3.
    EXPECT_EQ(FPoint(-1.5f, 2.5f).Rounded(), IPoint(-2, 3));
    EXPECT_EQ(FPoint(0.49f, -0.49f).Rounded(), IPoint(0, 0));
}

TEST(FPoint, RoundingAnOutOfRangePointIsReportedAndStaysDefined) {
    testsupport::ReportRecorder rec;
    FPoint p;
    p.x = 1e30f;
    p.y = std::numeric_limits<float>::quiet_NaN();
    const IPoint r = p.Rounded();
    EXPECT_EQ(rec.Count(), 2u);
    // Each bad coordinate is reported once. 1e30 comes back as 16777216 and NaN as 0, so the
    // integer result stays defined.
    EXPECT_EQ(r, IPoint(16777216, 0));
}

TEST(FPoint, ArithmeticAndDivision) {
    EXPECT_EQ(FPoint(1, 2) + FPoint(3, 4), FPoint(4, 6));
    EXPECT_EQ(FPoint(1, 2) - FPoint(3, 4), FPoint(-2, -2));
    EXPECT_EQ(FPoint(1, 2) * 2.0f, FPoint(2, 4));
    EXPECT_EQ(FPoint(1, 2) / 2.0f, FPoint(0.5f, 1.0f));

    testsupport::ReportRecorder rec;
    const FPoint inf = FPoint(1, -1) / 0.0f;
    // Division by zero is reported but still performed, giving infinities.
    EXPECT_TRUE(rec.HasMessage("scale != 0"));
    EXPECT_TRUE(std::isinf(inf.x));
}

TEST(IRect, ContainsIsHalfOpen) {
    const IRect r(0, 0, 10, 10);
    struct Case {
        IPoint p;
        bool inside;
    } cases[] = {{{0, 0}, true},   {{9, 9}, true},   {{10, 5}, false},
                 {{5, 10}, false}, {{-1, 5}, false}, {{5, -1}, false}};
    // The left and bottom edges are inside, while x or y equal to 10 lies outside.
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // An empty rectangle contains nothing, not even its own corner.
    EXPECT_FALSE(IRect(0, 0, 0, 0).Contains(IPoint(0, 0)));
    // No overflow at the far edge of a huge rectangle.
    EXPECT_TRUE(IRect(2147483000, 0, 1000, 1).Contains(IPoint(2147483647, 0)));
}

TEST(IRect, IntersectionClampsIntoTheSecond) {
    struct Case {
        IRect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{20, 0, 5, 5}, {0, 0, 10, 10}, {10, 0, 0, 5}},    // wholly to the right
        {{-30, -30, 5, 5}, {0, 0, 10, 10}, {0, 0, 0, 0}},  // below and left: the corner
        {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},    // inside
        {{0, 0, 100, 100}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // around
    };
    // The result is a clamped into b. Without overlap the start lands on b's nearest edge with
    // zero size, as with x = 10 and width 0 when a lies wholly to the right.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected)
            << c.a.x << "," << c.a.y << "," << c.a.width << "," << c.a.height;
    }
}

TEST(IRect, IntersectionReportsNegativeSizesAndKeepsSizesNonNegative) {
    testsupport::ReportRecorder rec;
    // A negative width on the first rectangle is reported, yet the result's width is kept at 0 or
    // more.
    const IRect r = IRect(0, 0, -5, 10).Intersection(IRect(-10, 0, 20, 20));
    EXPECT_TRUE(rec.HasMessage("width >= 0"));
    EXPECT_GE(r.width, 0);
    rec.Clear();
    IRect(0, 0, 5, 5).Intersection(IRect(0, 0, 5, -1));
    // A negative size on the second rectangle is reported under its own condition.
    EXPECT_TRUE(rec.HasMessage("second.height >= 0"));
}

TEST(IRect, MovesAndOrientation) {
    const IRect r(1, 2, 3, 4);
    EXPECT_EQ(r.MovedBy(IPoint(10, 20)), IRect(11, 22, 3, 4));
    EXPECT_EQ(r.MovedTo(IPoint(10, 20)), IRect(10, 20, 3, 4));
    EXPECT_EQ(IRect(IPoint(1, 2), 3, 4), r);
    // Odd orientations swap width and height and even ones keep them, so the sum stays 7 either
    // way.
    const int expectedWidth[] = {3, 4, 3, 4};
    for (int o = 0; o < 4; ++o) {
        IRect t = r;
        t.ApplyOrientation(o);
        EXPECT_EQ(t.width, expectedWidth[o]);
        EXPECT_EQ(t.width + t.height, 7);
    }
}

TEST(FRect, FromIRectMovesAndScales) {
    // Start and end come from x and x + width, and from y and y + height: 1 to 4 and 2 to 6.
    FRect f(IRect(1, 2, 3, 4));
    EXPECT_EQ(f.xStart, 1.0f);
    EXPECT_EQ(f.xEnd, 4.0f);
    EXPECT_EQ(f.yStart, 2.0f);
    EXPECT_EQ(f.yEnd, 6.0f);
    EXPECT_EQ(f.LeftBottom(), FPoint(1, 2));

    const FRect m = f.MovedBy(FPoint(10, 20));
    EXPECT_EQ(m.xStart, 11.0f);
    EXPECT_EQ(m.xEnd, 14.0f);
    EXPECT_EQ(m.yStart, 22.0f);
    EXPECT_EQ(m.yEnd, 26.0f);

    // Scale multiplies both ends of each axis, x by 2 and y by 0.5.
    f.Scale(2.0f, 0.5f);
    EXPECT_EQ(f.xStart, 2.0f);
    EXPECT_EQ(f.xEnd, 8.0f);
    EXPECT_EQ(f.yStart, 1.0f);
    EXPECT_EQ(f.yEnd, 3.0f);
}

TEST(ClipEdges, FlagsInequalityAndUnion) {
    // Arguments run left, top, right, bottom.
    const ClipEdges a(true, false, false, true);
    const ClipEdges b(false, true, false, false);
    EXPECT_TRUE(a.Left());
    EXPECT_FALSE(a.Top());
    EXPECT_FALSE(a.Right());
    EXPECT_TRUE(a.Bottom());
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != ClipEdges(true, false, false, true));
    // | gives the union of the set flags.
    EXPECT_EQ(a | b, ClipEdges(true, true, false, true));
    // The four flags take 4 bytes in all.
    EXPECT_EQ(sizeof(ClipEdges), 4u);
}
