// fx::FXInterpolationBase: the curves of the tweens. A curve is a shared function
// from a progress t (normally 0 to 1) to a value, kept as a parameter block, the
// function that frees it and the function that evaluates it. Curves never change
// once built (a spline curve's path only caches the segment it found last), so
// effects share them freely.
//
// The makers below build every kind: constants, linear and quadratic curves
// (coefficients computed once, in float), compositions, sums, differences and
// products of two curves, easing curves over the plain Easing functions with the
// parameters they keep, the sine of t, and splines over a timed path. A composite
// with an empty operand is a failed check and gives no curve; an easing curve
// needs its function.
//
// Main thread only (a spline's cached segment is not guarded). Depends on
// RefCounter, Easing and TimedSplinePath.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"

class TimedSplinePath;

namespace fx {

class FXInterpolationBase : public virtual RefCounter {
public:
    using Deleter = void (*)(void* data);
    using Evaluator = float (*)(const void* data, float t);

    // Takes data; the curve frees it with deleter (which may be null for data the
    // curve does not own).
    FXInterpolationBase(void* data, Deleter deleter, Evaluator evaluator);
    ~FXInterpolationBase() override;
    FXInterpolationBase(const FXInterpolationBase&) = delete;
    FXInterpolationBase& operator=(const FXInterpolationBase&) = delete;

    float eval(float t) const { return evaluator(data, t); }

    void* const data;
    const Deleter deleter;
    const Evaluator evaluator;
};

using FXCurvePtr = boost::intrusive_ptr<FXInterpolationBase>;

// v at every t.
FXCurvePtr ConstantCurve(float v);
// a at 0, b at 1: (b - a) * t + a.
FXCurvePtr LinearCurve(float a, float b);
// The parabola through a at 0, b at 0.5 and c at 1.
FXCurvePtr QuadraticCurve(float a, float b, float c);

// f(g(t)): g is evaluated first.
FXCurvePtr ComposedCurve(const FXCurvePtr& f, const FXCurvePtr& g);
// f(t) + g(t), f(t) - g(t), f(t) * g(t): f is evaluated first.
FXCurvePtr SumCurve(const FXCurvePtr& f, const FXCurvePtr& g);
FXCurvePtr DifferenceCurve(const FXCurvePtr& f, const FXCurvePtr& g);
FXCurvePtr ProductCurve(const FXCurvePtr& f, const FXCurvePtr& g);

// An easing function of the namespace Easing, with the parameters it takes after x.
FXCurvePtr EasingCurve(float (*ease)(float x));
FXCurvePtr EasingCurve(float (*ease)(float x, float p), float p);
FXCurvePtr EasingCurve(float (*ease)(float x, float p, float q), float p, float q);

// sin(t), t in radians, computed in double precision.
FXCurvePtr SineCurve();

// The path's value at t. The curve shares the path with its other holders (a
// script's path object among them), so neither outlives the other's use of it. A
// path with fewer than two keys is reported at every evaluation ("size > 1"), no
// path at all counts as one without keys, and the end segments go on beyond the
// first and last keys.
FXCurvePtr SplineCurve(const std::shared_ptr<TimedSplinePath>& path);

}  // namespace fx
