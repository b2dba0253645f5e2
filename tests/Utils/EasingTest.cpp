// The easing curves: end points of every curve, the listed values of the expo,
// bounce, back and elastic families, and the blends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Utils/Easing.h"

namespace {

// Pairs a curve with its name for failure messages and holds it as a one-argument function, so
// curves with extra parameters fit the same list.
struct Curve {
    const char* name;
    std::function<float(float)> f;
};

std::vector<Curve> CurvesFromZeroToOne() {
    using namespace Easing;
    return {
        {"Linear", Linear},
        {"InQuad", InQuad},
        {"OutQuad", OutQuad},
        {"InOutQuad", InOutQuad},
        {"OutInQuad", OutInQuad},
        {"InCubic", InCubic},
        {"OutCubic", OutCubic},
        {"InOutCubic", InOutCubic},
        {"OutInCubic", OutInCubic},
        {"InQuart", InQuart},
        {"OutQuart", OutQuart},
        {"InOutQuart", InOutQuart},
        {"OutInQuart", OutInQuart},
        {"InQuint", InQuint},
        {"OutQuint", OutQuint},
        {"InOutQuint", InOutQuint},
        {"OutInQuint", OutInQuint},
        {"InSine", InSine},
        {"OutSine", OutSine},
        {"InOutSine", InOutSine},
        {"OutInSine", OutInSine},
        {"InExpo", InExpo},
        {"OutExpo", OutExpo},
        {"InOutExpo", InOutExpo},
        {"OutInExpo", OutInExpo},
        {"InCirc", InCirc},
        {"OutCirc", OutCirc},
        {"InOutCirc", InOutCirc},
        {"OutInCirc", OutInCirc},
        {"InCurve", InCurve},
        {"OutCurve", OutCurve},
        {"InBack", [](float x) { return InBack(x, 1.70158f); }},
        {"OutBack", [](float x) { return OutBack(x, 1.70158f); }},
        {"InOutBack", [](float x) { return InOutBack(x, 1.70158f); }},
        {"OutInBack", [](float x) { return OutInBack(x, 1.70158f); }},
        {"InBounce", [](float x) { return InBounce(x, 1.0f); }},
        {"OutBounce", [](float x) { return OutBounce(x, 1.0f); }},
        {"InOutBounce", [](float x) { return InOutBounce(x, 1.1f); }},
        {"OutInBounce", [](float x) { return OutInBounce(x, 1.0f); }},
        {"InElastic", [](float x) { return InElastic(x, 1.1f, 0.3f); }},
        {"OutElastic", [](float x) { return OutElastic(x, 1.1f, 0.3f); }},
        {"InOutElastic", [](float x) { return InOutElastic(x, 1.1f, 0.3f); }},
        {"OutInElastic", [](float x) { return OutInElastic(x, 1.1f, 0.3f); }},
    };
}

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    for (const Curve& c : CurvesFromZeroToOne()) {
        // Both end points must match within 1e-6 rather than exactly, so rounding inside a curve
        // is allowed.
        EXPECT_NEAR(c.f(0.0f), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(c.f(1.0f), 1.0f, 1e-6f) << c.name;
    }
}

TEST(EasingTest, ValuesInsideTheRange) {
    struct Case {
        const char* name;
        float actual;
        float expected;
    };
    // OutBounce at 0.5 falls in the segment centred on 1.5 / 2.75 (about 0.5455): 7.5625 * (0.5 -
    // 0.5455)^2 + 0.75 is about 0.7656.
    const float quarterBounce = 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f;
    // Worked values: 0.030250 is 2^(10 * (0.5 - 1)) = 0.03125 less 0.001, InOutExpo(0.25) is half
    // of that, InOutQuad(0.25) is 2 * 0.0625, OutInQuad(0.25) is half of OutQuad(0.5),
    // OutSine(1/3) is sin(pi/6), InBack(0.25) with s 1 matches 0.0625 * (2 * 0.25 - 1), and a
    // depth of 0.5 halves how far the bounce dips below 1.
    const Case cases[] = {
        {"InExpo(0) is exact", Easing::InExpo(0.0f), 0.0f},
        {"InExpo(0.5)", Easing::InExpo(0.5f), 0.030250f},
        {"OutExpo(0.5)", Easing::OutExpo(0.5f), 1.001f * (1.0f - 0.03125f)},
        {"InOutExpo(0.25)", Easing::InOutExpo(0.25f), 0.5f * 0.03125f - 0.0005f},
        {"OutBounce(1/2.75)", Easing::OutBounce(1.0f / 2.75f, 1.0f), 1.0f},
        {"OutBounce(0.5)", Easing::OutBounce(0.5f, 1.0f), quarterBounce},
        {"OutBounce(0.5) half depth", Easing::OutBounce(0.5f, 0.5f),
         1.0f - 0.5f * (1.0f - quarterBounce)},
        {"InOutBounce(0.5)", Easing::InOutBounce(0.5f, 1.1f), 0.5f},
        {"InOutQuad(0.25)", Easing::InOutQuad(0.25f), 0.125f},
        {"InOutQuad(0.75)", Easing::InOutQuad(0.75f), 0.875f},
        {"OutQuad(0.5)", Easing::OutQuad(0.5f), 0.75f},
        {"OutInQuad(0.25)", Easing::OutInQuad(0.25f), 0.375f},
        {"InOutCubic(0.25)", Easing::InOutCubic(0.25f), 0.0625f},
        {"OutInCubic(0.5)", Easing::OutInCubic(0.5f), 0.5f},
        {"InOutSine(0.5)", Easing::InOutSine(0.5f), 0.5f},
        {"OutSine(1/3)", Easing::OutSine(1.0f / 3.0f), 0.5f},
        {"InBack(1) with s 1", Easing::InBack(1.0f, 1.0f), 1.0f},
        {"InBack(0.25) with s 1", Easing::InBack(0.25f, 1.0f), -0.03125f},
        {"InCurve is linear from 0.65 on", Easing::InCurve(0.8f), 0.8f},
        {"OutCurve is linear up to 0.35", Easing::OutCurve(0.2f), 0.2f},
        {"SineCurve(0)", Easing::SineCurve(0.0f), 0.0f},
        {"SineCurve(0.5)", Easing::SineCurve(0.5f), 1.0f},
        {"SineCurve(1)", Easing::SineCurve(1.0f), 0.0f},
        {"CosineCurve(0)", Easing::CosineCurve(0.0f), 0.5f},
        {"CosineCurve(0.25)", Easing::CosineCurve(0.25f), 1.0f},
        {"CosineCurve(0.75)", Easing::CosineCurve(0.75f), 0.0f},
        {"CosineCurve(1)", Easing::CosineCurve(1.0f), 0.5f},
    };
    for (const Case& c : cases) {
        // One tolerance of 2e-6 covers float rounding in every case.
        EXPECT_NEAR(c.actual, c.expected, 2e-6f) << c.name;
    }
    // InExpo(0) is also checked for exact equality, because the tolerance above would hide a tiny
    // nonzero start.
    EXPECT_EQ(Easing::InExpo(0.0f), 0.0f);
}

TEST(EasingTest, BackOvershootsBelowZeroInTheFirstHalf) {
    // With s 1 the curve matches x^2 * (2x - 1), which is negative for every x below 0.5, so each
    // sample from 0.01 up to just under 0.5 must lie below zero.
    for (float x = 0.01f; x < 0.5f; x += 0.01f) {
        EXPECT_LT(Easing::InBack(x, 1.0f), 0.0f) << x;
    }
}

TEST(EasingTest, ElasticWithSmallAmplitudeUsesAmplitudeOneAndAQuarterPeriod) {
    // With amplitude 1 the phase is asin(1) * p / 2pi = p / 4 as well, so every
    // amplitude up to 1 gives the same curve.
    for (float x : {0.1f, 0.35f, 0.5f, 0.8f}) {
        // The phase 0.075 is a quarter of the period 0.3, and 6.2831855 is 2pi in float.
        const float expected =
            -std::pow(2.0f, 10.0f * (x - 1.0f)) * std::sin((x - 1.0f - 0.075f) * 6.2831855f / 0.3f);
        EXPECT_NEAR(Easing::InElastic(x, 0.5f, 0.3f), expected, 1e-5f) << x;
        EXPECT_NEAR(Easing::InElastic(x, 0.5f, 0.3f), Easing::InElastic(x, 1.0f, 0.3f), 1e-5f) << x;
    }
    // A larger amplitude swings further.
    EXPECT_GT(std::fabs(Easing::OutElastic(0.1f, 2.0f, 0.3f)),
              std::fabs(Easing::OutElastic(0.1f, 1.0f, 0.3f)));
}

TEST(EasingTest, TransitionCurvesAreSymmetricAboutTheMiddle) {
    for (float x : {0.1f, 0.3f, 0.45f}) {
        // Symmetry means each pair sums to 1, as 0.125 and 0.875 do for x = 0.25 in the table
        // above.
        EXPECT_NEAR(Easing::InOutQuad(x) + Easing::InOutQuad(1.0f - x), 1.0f, 1e-6f) << x;
    }
    // The bounce halves meet in the middle and rise overall.
    EXPECT_LT(Easing::InOutBounce(0.2f, 1.1f), Easing::InOutBounce(0.8f, 1.1f));
}

}  // namespace
