/*
 * Tests three curve types. SplinePath takes evenly spaced keys and computes their gradients once
 * in CalculateGradient, open or closed, then evaluates by sector or by a global position in [0,
 * 1]. KeySpline takes keys at times in [0, 1] with tangents, needs Prepare before evaluation and
 * caches the last segment it used. TimedSplinePath takes keys at any times, which Prepare sorts.
 * Expected numbers are worked from the Hermite basis, and failed checks are caught with
 * ReportRecorder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Spline/KeySpline.h"
#include "Spline/SplinePath.h"
#include "Spline/TimedSplinePath.h"
#include "Support/ReportRecorder.h"

namespace {
// Adds the keys in order, then computes gradients once. Gradients must be computed after the last
// key, and for a closed path each call appends another copy of the first key.
SplinePath<float> Path(std::initializer_list<float> values, bool closed) {
    SplinePath<float> p;
    for (float v : values) {
        p.addKey(v);
    }
    p.CalculateGradient(closed);
    return p;
}
}  // namespace

// An open path of n keys has n - 1 sectors. getGlobalFrame scales its position by the sector
// count: 0.25 * 2 = 0.5 gives sector 0 at 0.5, which is 5, and 0.75 gives sector 1 at 0.5, which
// is 15. Positions past 1, such as 7, clamp to the last key.
TEST(SplinePath, OpenPathValuesAndGradients) {
    const SplinePath<float> p = Path({0, 10, 20}, false);
    EXPECT_EQ(p.getSectors(), 2);
    // Gradients 10, 10, 10: a straight line.
    EXPECT_FLOAT_EQ(p.getGradient(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(p.getGradient(0, 1), 10.0f);
    EXPECT_FLOAT_EQ(p.getGradient(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(p.getFrame(0, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(0.25f), 5.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(0.75f), 15.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(1.0f), 20.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(7.0f), 20.0f);

    // Inner gradients are the central difference.
    const SplinePath<float> q = Path({0, 10, 0, 4}, false);
    // Key 1: (0 - 0) / 2 = 0. Key 2: (4 - 10) / 2 = -3. The last key takes the one-sided
    // difference 4 - 0 = 4.
    EXPECT_FLOAT_EQ(q.getGradient(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(q.getGradient(2, 0), -3.0f);
    EXPECT_FLOAT_EQ(q.getGradient(2, 1), 4.0f);
}

TEST(SplinePath, ClosedPathReturnsToItsStart) {
    SplinePath<float> p = Path({0, 10, 20}, true);
    EXPECT_EQ(p.getSectors(), 3);
    // The first key and its appended copy share (10 - 20) / 2.
    EXPECT_FLOAT_EQ(p.getGradient(0, 0), -5.0f);
    EXPECT_FLOAT_EQ(p.getGradient(2, 1), -5.0f);
    // The middle key has the central difference (20 - 0) / 2 = 10. Global position 1 lands on the
    // appended copy of key 0, value 0.
    EXPECT_FLOAT_EQ(p.getGradient(1, 0), 10.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(p.getGlobalFrame(0.0f), 0.0f);

    p.CalculateGradient(true);  // appends again
    // A second call appends a second copy of the first key, so gradients should be computed once
    // per closed path.
    EXPECT_EQ(p.getSectors(), 4);
    p.Clear();
    testsupport::ReportRecorder rec;
    // On an empty path, getSectors reports the failed key check and answers 0.
    EXPECT_EQ(p.getSectors(), 0);
    EXPECT_TRUE(rec.HasMessage("keys.size() > 0"));
}

TEST(SplinePath, SectorsOutsideThePathAreClamped) {
    const SplinePath<float> p = Path({0, 10, 40}, false);
    // Sector -3 clamps to 0, and sector 2 clamps to the last sector, 1. The largest and smallest
    // int indices clamp the same way.
    EXPECT_EQ(p.getFrame(-3, 0.5f), p.getFrame(0, 0.5f));
    EXPECT_EQ(p.getFrame(2, 0.5f), p.getFrame(1, 0.5f));
    EXPECT_EQ(p.getGradient(1000000, 0.5f), p.getGradient(1, 0.5f));
    EXPECT_EQ(p.getGradient(-2147483647 - 1, 0.25f), p.getGradient(0, 0.25f));

    // Before the start the first sector continues smoothly.
    EXPECT_NEAR(p.getGlobalFrame(-0.0001f), p.getGlobalFrame(0.0f), 0.01f);
    // Below 0 the position is scaled but not clamped: -2 * 2 sectors = -4 in sector 0. Infinity
    // and NaN both give the last key, 40.
    EXPECT_EQ(p.getGlobalFrame(-2.0f), p.getFrame(0, -4.0f));
    EXPECT_EQ(p.getGlobalFrame(std::numeric_limits<float>::infinity()), 40.0f);
    EXPECT_EQ(p.getGlobalFrame(-1e30f), p.getFrame(0, -2e30f));
    EXPECT_EQ(p.getGlobalFrame(std::numeric_limits<float>::quiet_NaN()), 40.0f);

    SplinePath<float> one;
    one.addKey(7);
    one.CalculateGradient(false);
    EXPECT_EQ(one.getFrame(0, 0.5f), 7.0f);
    EXPECT_EQ(one.getGradient(3, 0.5f), 0.0f);
    // A single key makes 0 sectors, so the global lookup answers 0 instead of the key's 7.
    EXPECT_EQ(one.getGlobalFrame(0.5f), 0.0f);  // no sectors

    SplinePath<float> empty;
    EXPECT_EQ(empty.getFrame(0, 0.5f), 0.0f);
    EXPECT_EQ(empty.getGradient(0, 0.5f), 0.0f);
}

// The arguments are time, value, in- and out-tangent, and fixed. With both tangents 0 the curve is
// 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Its slope 6t - 6t² is 1.5 at 0.5.
TEST(KeySpline, FlatEndsGiveTheSmoothStep) {
    KeySpline s;
    s.AddKey(1, 1, 0, 0, false);
    s.AddKey(0, 0, 7, 7, false);  // its out-tangent becomes 0
    s.Prepare();
    EXPECT_FLOAT_EQ(s.GetValue(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(s.GetValue(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(s.GetValue(0.00005f), 0.0f);
    EXPECT_FLOAT_EQ(s.GetValue(0.99995f), 1.0f);
    // Slope per unit of the segment's parameter (the segment lasts 1 here).
    EXPECT_FLOAT_EQ(s.GetDerivative(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(s.GetDerivative(0.00001f), 0.0f);
}

TEST(KeySpline, InnerTangentsAndFixedKeys) {
    // At 0.25 the local parameter is 0.5. The Hermite terms are 0.5 * 0.5 for the end value and
    // (0.125 - 0.25) * 0.5 for the scaled tangent, which gives 0.1875.
    KeySpline s;
    s.AddKey(0, 0, 0, 0, false);
    s.AddKey(0.5f, 0.5f, 0, 0, false);
    s.AddKey(1, 1, 0, 0, false);
    s.Prepare();
    // The inner key gets (1 - 0) / (1 - 0) = 1; the segment lasts 0.5.
    EXPECT_FLOAT_EQ(s.GetValue(0.25f), 0.1875f);
    // At the key: its tangent 1 times the segment's duration 0.5.
    EXPECT_FLOAT_EQ(s.GetDerivative(0.5f), 0.5f);

    KeySpline f;
    f.AddKey(0, 0, 0, 4, true);  // fixed: keeps its out-tangent 4
    f.AddKey(1, 0, 0, 0, false);
    f.Prepare();
    // Hermite(0, 0, 4, 0, 0.5) = 4 * 0.5 - 8 * 0.25 + 4 * 0.125.
    EXPECT_FLOAT_EQ(f.GetValue(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(f.GetDerivative(0.00001f), 4.0f);
}

// With no keys every query gives 0. With one key, its value holds at every time, before and after
// its own.
TEST(KeySpline, FewKeysAndOutOfRangeTimes) {
    KeySpline s;
    EXPECT_EQ(s.GetValue(0.5f), 0.0f);
    EXPECT_EQ(s.GetDerivative(0.5f), 0.0f);
    s.AddKey(0.3f, 4, 0, 0, false);
    s.Prepare();
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        EXPECT_EQ(s.GetValue(t), 4.0f);
    }

    testsupport::ReportRecorder rec;
    // The time 1.5 is outside [0, 1], so it is reported, yet the key is kept.
    s.AddKey(1.5f, 8, 0, 0, false);
    EXPECT_TRUE(rec.HasMessage("time >= 0 && time <= 1"));
    s.Prepare();
    EXPECT_EQ(s.GetValue(0.99995f), 8.0f);  // the key was added all the same
}

// Before the first key and after the last, the values are the end values and the slopes are 0.
// Midway between keys 1 and 3 with flat ends, the value is 2.
TEST(KeySpline, SearchStaysWithinKeysThatDoNotSpanTheUnitRange) {
    KeySpline s;
    s.AddKey(0.2f, 1, 0, 0, false);
    s.AddKey(0.8f, 3, 0, 0, false);
    s.Prepare();
    EXPECT_EQ(s.GetValue(0.1f), 1.0f);
    EXPECT_EQ(s.GetValue(0.9f), 3.0f);
    EXPECT_FLOAT_EQ(s.GetValue(0.5f), 2.0f);
    EXPECT_EQ(s.GetDerivative(0.1f), 0.0f);
    EXPECT_EQ(s.GetDerivative(0.9f), 0.0f);
    // A time that compares with nothing leaves the search on its cached segment,
    // inside the keys; the curve of an undefined time is undefined, and the next
    // evaluation finds its segment as before.
    EXPECT_TRUE(std::isnan(s.GetValue(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_FLOAT_EQ(s.GetValue(0.5f), 2.0f);
}

// The probes jump back and forth, so walked's cached segment is always left from the previous
// probe. A fresh copy, prepared anew, must give bit-identical values and slopes.
TEST(KeySpline, CachedSegmentGivesTheSameValuesInAnyOrder) {
    const float times[] = {0.0f, 0.1f, 0.35f, 0.4f, 0.8f, 1.0f};
    const float values[] = {0.0f, 5.0f, -2.0f, 1.0f, 9.0f, 3.0f};
    KeySpline walked;
    for (int i = 0; i < 6; ++i) {
        walked.AddKey(times[i], values[i], 0, 0, false);
    }
    walked.Prepare();
    const float probes[] = {0.95f, 0.05f, 0.5f, 0.37f, 0.99f, 0.12f, 0.38f, 0.02f};
    for (float t : probes) {
        KeySpline fresh = walked;
        fresh.Prepare();
        EXPECT_EQ(walked.GetValue(t), fresh.GetValue(t)) << t;
        EXPECT_EQ(walked.GetDerivative(t), fresh.GetDerivative(t)) << t;
    }
    // The last segment runs from 9 down to a flat end at 3.
    const float v = walked.GetValue(0.9f);
    EXPECT_GT(v, 3.0f);
    EXPECT_LT(v, 9.0f);
}

// An empty spline's size is just the object itself. Each key adds at least sizeof(Key), and Clear
// leaves a spline that evaluates to 0.
TEST(KeySpline, MemorySizeCountsKeyStorage) {
    KeySpline s;
    const size_t empty = s.MemorySize();
    EXPECT_EQ(empty, sizeof(KeySpline));
    s.AddKey(0, 0, 0, 0, false);
    EXPECT_GE(s.MemorySize(), empty + sizeof(KeySpline::Key));
    s.Clear();
    EXPECT_EQ(s.GetValue(0.5f), 0.0f);
}

// The keys are added in reverse time order. Without the sort, values at 0 and 2 would not match
// their keys.
TEST(TimedSplinePath, PrepareSortsTheKeys) {
    TimedSplinePath p;
    p.addKey(2, 1);
    p.addKey(0, 0);
    p.Prepare(false);
    EXPECT_FLOAT_EQ(p.GetValue(1), 0.5f);
    EXPECT_FLOAT_EQ(p.GetValue(0), 0.0f);
    EXPECT_FLOAT_EQ(p.GetValue(2), 1.0f);
}

TEST(TimedSplinePath, UnevenKeysUseWeightedTangents) {
    TimedSplinePath p;
    p.addKey(0, 0);
    p.addKey(1, 10);
    p.addKey(3, 0);
    p.Prepare(false);
    // Ends: out0 = 10 * 0.5 * 1 = 5, in2 = -10 * 0.5 * 2 = -10; the middle key's
    // neighbours are equal, so its tangents are 0.
    EXPECT_FLOAT_EQ(p.GetValue(0.5f), 5.625f);  // Hermite(0, 10, 5, 0, 0.5)
    EXPECT_FLOAT_EQ(p.GetValue(2.0f), 6.25f);   // Hermite(10, 0, 0, -10, 0.5)
    // Walking back and forth gives the same values.
    const float a = p.GetValue(2.5f);
    // Evaluating at 0.2 moves the cached segment back; 2.5 must then give the same value as
    // before.
    p.GetValue(0.2f);
    EXPECT_EQ(p.GetValue(2.5f), a);
}

// After sorting, the keys are 0 → 3 and 0.5 → 1. Closing makes time 1.0 return to the first value,
// 3.
TEST(TimedSplinePath, ClosedPathEndsAtItsFirstValue) {
    TimedSplinePath p;
    p.addKey(0.5f, 1);
    p.addKey(0, 3);
    p.Prepare(true);
    EXPECT_FLOAT_EQ(p.GetValue(0), 3.0f);
    EXPECT_FLOAT_EQ(p.GetValue(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(p.GetValue(1.0f), 3.0f);
}

TEST(TimedSplinePath, PastTheLastKeyTheLastSegmentContinues) {
    TimedSplinePath p;
    p.addKey(0, 0);
    p.addKey(1, 10);
    p.addKey(2, 0);
    p.Prepare(false);
    // Just outside both ends the first and last segments extend, staying within 0.05 of the end
    // keys' 0.
    EXPECT_NEAR(p.GetValue(2.001f), 0.0f, 0.05f);
    EXPECT_NEAR(p.GetValue(-0.001f), 0.0f, 0.05f);
}

// An empty path reports the failed "size > 1" check and returns 0. A single key returns its own
// value, 6, and raises exactly one report.
TEST(TimedSplinePath, FewerThanTwoKeysAreReported) {
    testsupport::ReportRecorder rec;
    TimedSplinePath empty;
    EXPECT_EQ(empty.GetValue(0.5f), 0.0f);
    EXPECT_TRUE(rec.HasMessage("size > 1"));

    rec.Clear();
    TimedSplinePath one;
    one.addKey(0.25f, 6);
    one.Prepare(false);
    EXPECT_EQ(one.GetValue(0.5f), 6.0f);
    EXPECT_EQ(rec.Count(), 1u);
}
