// The tween curves: values of every kind, the order in which composites evaluate
// their operands, parameter blocks freed with their curve, and spline curves that
// share their path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Flash/fx/FXInterpolation.h"
#include "Spline/TimedSplinePath.h"
#include "Support/ReportRecorder.h"
#include "Utils/Easing.h"

namespace {

using fx::FXCurvePtr;

// A curve that notes its name in a journal at every evaluation and returns a fixed
// value, and notes its destruction.
struct CountingCurveData {
    // The name is journaled at each evaluation, and as "freed <name>" when the block is released.
    std::string name;
    float value;
    // Held by pointer, so the journal must outlive every curve built over it; each test declares
    // its journal before building curves.
    std::vector<std::string>* journal;
};

// Builds an FXInterpolationBase from a heap data block, a release function and an evaluation
// function; the composite tests expect the release function to run once the last holder of the
// curve lets go.
FXCurvePtr CountingCurve(const std::string& name, float value, std::vector<std::string>& journal) {
    return FXCurvePtr(new fx::FXInterpolationBase(
        new CountingCurveData{name, value, &journal},
        [](void* data) {
            // Records the name before deleting the block, because the name lives inside the block.
            CountingCurveData* d = static_cast<CountingCurveData*>(data);
            d->journal->push_back("freed " + d->name);
            delete d;
        },
        [](const void* data, float) {
            // Ignores t and returns the fixed value, so a composite's result follows from its
            // operands' values alone.
            const CountingCurveData* d = static_cast<const CountingCurveData*>(data);
            d->journal->push_back(d->name);
            return d->value;
        }));
}

// Each case builds a curve, evaluates it at t and compares the result with the expected value
// within float tolerance.
TEST(FXCurveTest, ValuesOfEveryKind) {
    // The float nearest pi/2, close enough that sine gives 1 under float equality.
    const float halfPi = 1.5707964f;
    struct CurveCase {
        const char* name;
        // A factory rather than a curve, so every case evaluates a fresh curve.
        std::function<FXCurvePtr()> build;
        float t;
        float expected;
    };
    // Linear 0 to 100 at 0.25 gives 25, and 10 to 4 at 0.5 gives 7. The quadratic cases show the
    // curve passing through its three arguments at t = 0, 0.5 and 1: 2, 5, -1 gives -1 at 1 and 5
    // at 0.5.
    const CurveCase cases[] = {
        {"constant", [] { return fx::ConstantCurve(7.0f); }, 0.3f, 7.0f},
        {"linear", [] { return fx::LinearCurve(0.0f, 100.0f); }, 0.25f, 25.0f},
        {"linear falling", [] { return fx::LinearCurve(10.0f, 4.0f); }, 0.5f, 7.0f},
        {"quad at 0", [] { return fx::QuadraticCurve(0.0f, 1.0f, 0.0f); }, 0.0f, 0.0f},
        {"quad at 0.5", [] { return fx::QuadraticCurve(0.0f, 1.0f, 0.0f); }, 0.5f, 1.0f},
        {"quad at 1", [] { return fx::QuadraticCurve(0.0f, 1.0f, 0.0f); }, 1.0f, 0.0f},
        {"quad through 2, 5, -1 at 1", [] { return fx::QuadraticCurve(2.0f, 5.0f, -1.0f); }, 1.0f,
         -1.0f},
        {"quad through 2, 5, -1 at 0.5", [] { return fx::QuadraticCurve(2.0f, 5.0f, -1.0f); }, 0.5f,
         5.0f},
        {"ease(linear 0 to 100, InQuad)",
         [] {
             // ComposedCurve(f, g) gives f(g(t)). InQuad(0.5) is 0.25, and linear 0 to 100 at 0.25
             // is 25. In the next case, linear 0 to 2 at 0.75 is 1.5, and InQuad of 1.5 is 2.25.
             return fx::ComposedCurve(fx::LinearCurve(0.0f, 100.0f),
                                      fx::EasingCurve(Easing::InQuad));
         },
         0.5f, 25.0f},
        {"ease(InQuad, linear 0 to 2)",
         [] {
             return fx::ComposedCurve(fx::EasingCurve(Easing::InQuad), fx::LinearCurve(0.0f, 2.0f));
         },
         0.75f, 2.25f},
        {"linear 0 to 1 times constant 2",
         [] { return fx::ProductCurve(fx::LinearCurve(0.0f, 1.0f), fx::ConstantCurve(2.0f)); },
         0.5f, 1.0f},
        {"linear 0 to 1 plus constant 2",
         [] { return fx::SumCurve(fx::LinearCurve(0.0f, 1.0f), fx::ConstantCurve(2.0f)); }, 0.5f,
         2.5f},
        {"constant 2 minus linear 0 to 1",
         [] { return fx::DifferenceCurve(fx::ConstantCurve(2.0f), fx::LinearCurve(0.0f, 1.0f)); },
         0.25f, 1.75f},
        {"sin at pi/2", [] { return fx::SineCurve(); }, halfPi, 1.0f},
        {"sin at 1", [] { return fx::SineCurve(); }, 1.0f, static_cast<float>(std::sin(1.0))},
        {"OutQuad", [] { return fx::EasingCurve(Easing::OutQuad); }, 0.5f, Easing::OutQuad(0.5f)},
        {"OutBack s 2", [] { return fx::EasingCurve(Easing::OutBack, 2.0f); }, 0.4f,
         Easing::OutBack(0.4f, 2.0f)},
        {"OutBounce a 0.5", [] { return fx::EasingCurve(Easing::OutBounce, 0.5f); }, 0.5f,
         Easing::OutBounce(0.5f, 0.5f)},
        {"InElastic A 0.5 p 0.3", [] { return fx::EasingCurve(Easing::InElastic, 0.5f, 0.3f); },
         0.7f, Easing::InElastic(0.7f, 0.5f, 0.3f)},
        {"OutInElastic A 2 p 0.45",
         [] { return fx::EasingCurve(Easing::OutInElastic, 2.0f, 0.45f); }, 0.3f,
         Easing::OutInElastic(0.3f, 2.0f, 0.45f)},
    };
    // Sum 0.5 + 2 = 2.5, difference 2 - 0.25 = 1.75, and product 0.5 * 2 = 1. The easing cases
    // check that extra arguments reach the easing function in the order given.
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FXCurvePtr curve = c.build();
        // A builder that returns an empty curve stops only its own case, before eval would be
        // called on it.
        ASSERT_TRUE(curve);
        EXPECT_FLOAT_EQ(curve->eval(c.t), c.expected);
    }
    // The parameters keep their places: the swapped pair gives another curve.
    EXPECT_NE(fx::EasingCurve(Easing::InElastic, 0.5f, 0.3f)->eval(0.7f),
              Easing::InElastic(0.7f, 0.3f, 0.5f));
}

// Each composite is built over two counting curves, f = 3 and g = 2, so the journal shows both the
// evaluation order and the release of the operands.
TEST(FXCurveTest, CompositesEvaluateTheirOperandsInOrderAndHoldThem) {
    struct OrderCase {
        const char* name;
        // Every composite factory shares this signature, so one table covers all four kinds.
        FXCurvePtr (*make)(const FXCurvePtr&, const FXCurvePtr&);
        float expected;  // with f = 3 and g = 2
        std::vector<std::string> order;
    };
    // Sum 5, difference 3 - 2 = 1, product 6. Composition yields f's fixed 3 whatever g returns,
    // and it evaluates g before f.
    const OrderCase cases[] = {
        {"sum", fx::SumCurve, 5.0f, {"f", "g"}},
        {"difference", fx::DifferenceCurve, 1.0f, {"f", "g"}},
        {"product", fx::ProductCurve, 6.0f, {"f", "g"}},
        {"composition", fx::ComposedCurve, 3.0f, {"g", "f"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        FXCurvePtr composite =
            c.make(CountingCurve("f", 3.0f, journal), CountingCurve("g", 2.0f, journal));
        // The composite alone keeps its operands now.
        EXPECT_FLOAT_EQ(composite->eval(0.5f), c.expected);
        // Each operand must be evaluated exactly once, and in this order.
        EXPECT_EQ(journal, c.order);
        // Emptied so that only the release entries remain after the reset.
        journal.clear();
        // The composite was the last holder, so both operands are released here.
        composite.reset();
        // Sorted, because the test does not pin down the order in which the two operands are
        // released.
        std::sort(journal.begin(), journal.end());
        EXPECT_EQ(journal, (std::vector<std::string>{"freed f", "freed g"}));
    }
}

// A null operand on either side makes the factory return an empty curve and file one report per
// refused call.
TEST(FXCurveTest, ACompositeWithoutAnOperandIsRefused) {
    std::vector<std::string> journal;
    const FXCurvePtr f = CountingCurve("f", 1.0f, journal);
    testsupport::ReportRecorder reports;
    EXPECT_FALSE(fx::SumCurve(f, FXCurvePtr()));
    EXPECT_FALSE(fx::ComposedCurve(FXCurvePtr(), f));
    EXPECT_EQ(reports.Count(), 2u);
    // f was neither evaluated nor released: the test still holds it, and no composite was made
    // over it.
    EXPECT_TRUE(journal.empty());
}

// Keys (0, 0), (0.5, 1) and (1, 0) make a single peak. Prepare is called once all keys are added
// and before any value is read.
std::shared_ptr<TimedSplinePath> PeakPath() {
    auto path = std::make_shared<TimedSplinePath>();
    path->addKey(0.0f, 0.0f);
    path->addKey(0.5f, 1.0f);
    path->addKey(1.0f, 0.0f);
    path->Prepare(false);
    return path;
}

TEST(FXCurveTest, SplineCurveFollowsItsPathAndSharesIt) {
    std::shared_ptr<TimedSplinePath> path = PeakPath();
    FXCurvePtr curve = fx::SplineCurve(path);
    // At the key times, the curve returns the key values.
    EXPECT_FLOAT_EQ(curve->eval(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve->eval(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve->eval(1.0f), 0.0f);
    // Beyond the keys the end segments go on, as the path's own do.
    const std::shared_ptr<TimedSplinePath> twin = PeakPath();
    for (float t : {-0.5f, 1.25f}) {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(curve->eval(t), twin->GetValue(t));
    }

    // The other holder goes on using the path after the curve has gone...
    curve.reset();
    EXPECT_FLOAT_EQ(path->GetValue(0.5f), 1.0f);
    // ...and the curve after the other holder has gone.
    curve = fx::SplineCurve(path);
    // The weak pointer observes the path's lifetime without extending it.
    const std::weak_ptr<TimedSplinePath> watch = path;
    path.reset();
    // Still alive after the test's reference is gone, so the curve holds a shared reference of its
    // own.
    EXPECT_FALSE(watch.expired());
    EXPECT_FLOAT_EQ(curve->eval(0.5f), 1.0f);
    curve.reset();
    // The curve was the last holder, so releasing it destroys the path.
    EXPECT_TRUE(watch.expired());
}

// Paths with fewer than two keys, or no path at all, still yield a value: one key gives its value
// 4, while no keys or a null path give 0.
TEST(FXCurveTest, SplineCurveOverTooFewKeysIsReportedAtEveryEvaluation) {
    auto oneKey = std::make_shared<TimedSplinePath>();
    // No Prepare call here: a single key is enough for the curve to report.
    oneKey->addKey(0.0f, 4.0f);
    struct FewKeysCase {
        const char* name;
        std::shared_ptr<TimedSplinePath> path;
        float expected;
    };
    const FewKeysCase cases[] = {
        {"one key", oneKey, 4.0f},
        {"no keys", std::make_shared<TimedSplinePath>(), 0.0f},
        {"no path", nullptr, 0.0f},
    };
    for (const FewKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FXCurvePtr curve = fx::SplineCurve(c.path);
        testsupport::ReportRecorder reports;
        EXPECT_FLOAT_EQ(curve->eval(0.5f), c.expected);
        EXPECT_FLOAT_EQ(curve->eval(0.5f), c.expected);
        // Two evaluations give two reports, so the report is made at every evaluation, not once
        // per curve.
        EXPECT_EQ(reports.Count(), 2u);
        // The report text names the condition that failed.
        EXPECT_TRUE(reports.HasMessage("size > 1"));
    }
}

}  // namespace
