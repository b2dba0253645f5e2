// The tween curves: parameter blocks, their evaluators and the makers.
#include "Flash/fx/FXInterpolation.h"

#include "Spline/TimedSplinePath.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"

namespace fx {

FXInterpolationBase::FXInterpolationBase(void* data, Deleter deleter, Evaluator evaluator)
    : data(data), deleter(deleter), evaluator(evaluator) {}

FXInterpolationBase::~FXInterpolationBase() {
    if (deleter != nullptr) {
        deleter(data);
    }
}

namespace {

template <class Block>
void FreeCurveBlock(void* data) {
    delete static_cast<Block*>(data);
}

template <class Block>
const Block& CurveBlock(const void* data) {
    return *static_cast<const Block*>(data);
}

// A curve that owns block and evaluates it with evaluator.
template <class Block>
FXCurvePtr MakeCurve(Block* block, FXInterpolationBase::Evaluator evaluator) {
    return FXCurvePtr(new FXInterpolationBase(block, &FreeCurveBlock<Block>, evaluator));
}

struct ConstantBlock {
    float v;
};
float EvalConstantCurve(const void* data, float) {
    return CurveBlock<ConstantBlock>(data).v;
}

struct LinearBlock {
    float slope;  // b - a
    float a;
};
float EvalLinearCurve(const void* data, float t) {
    const LinearBlock& b = CurveBlock<LinearBlock>(data);
    return b.slope * t + b.a;
}

struct QuadraticBlock {
    float p;  // 2c - 4b + 2a
    float q;  // 4b - 3a - c
    float a;
};
float EvalQuadraticCurve(const void* data, float t) {
    const QuadraticBlock& b = CurveBlock<QuadraticBlock>(data);
    return (b.p * t + b.q) * t + b.a;
}

struct PairBlock {
    FXCurvePtr f;
    FXCurvePtr g;
};
float EvalComposedCurve(const void* data, float t) {
    const PairBlock& b = CurveBlock<PairBlock>(data);
    const float inner = b.g->eval(t);
    return b.f->eval(inner);
}
// Each operand is evaluated in its own statement: f before g.
float EvalSumCurve(const void* data, float t) {
    const PairBlock& b = CurveBlock<PairBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f + g;
}
float EvalDifferenceCurve(const void* data, float t) {
    const PairBlock& b = CurveBlock<PairBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f - g;
}
float EvalProductCurve(const void* data, float t) {
    const PairBlock& b = CurveBlock<PairBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f * g;
}

FXCurvePtr MakePairCurve(const FXCurvePtr& f, const FXCurvePtr& g,
                         FXInterpolationBase::Evaluator evaluator) {
    Assert(f && g);
    if (!f || !g) {
        return FXCurvePtr();
    }
    return MakeCurve(new PairBlock{f, g}, evaluator);
}

struct Ease0Block {
    float (*ease)(float);
};
float EvalEase0Curve(const void* data, float t) {
    return CurveBlock<Ease0Block>(data).ease(t);
}
struct Ease1Block {
    float (*ease)(float, float);
    float p;
};
float EvalEase1Curve(const void* data, float t) {
    const Ease1Block& b = CurveBlock<Ease1Block>(data);
    return b.ease(t, b.p);
}
struct Ease2Block {
    float (*ease)(float, float, float);
    float p;
    float q;
};
float EvalEase2Curve(const void* data, float t) {
    const Ease2Block& b = CurveBlock<Ease2Block>(data);
    return b.ease(t, b.p, b.q);
}

float EvalSineCurve(const void*, float t) {
    return math::Sin(t);
}

struct SplineBlock {
    std::shared_ptr<TimedSplinePath> path;
};
float EvalSplineCurve(const void* data, float t) {
    return CurveBlock<SplineBlock>(data).path->GetValue(t);
}

}  // namespace

FXCurvePtr ConstantCurve(float v) {
    return MakeCurve(new ConstantBlock{v}, &EvalConstantCurve);
}

FXCurvePtr LinearCurve(float a, float b) {
    return MakeCurve(new LinearBlock{b - a, a}, &EvalLinearCurve);
}

FXCurvePtr QuadraticCurve(float a, float b, float c) {
    const float p = 2.0f * c - 4.0f * b + 2.0f * a;
    const float q = 4.0f * b - 3.0f * a - c;
    return MakeCurve(new QuadraticBlock{p, q, a}, &EvalQuadraticCurve);
}

FXCurvePtr ComposedCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakePairCurve(f, g, &EvalComposedCurve);
}

FXCurvePtr SumCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakePairCurve(f, g, &EvalSumCurve);
}

FXCurvePtr DifferenceCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakePairCurve(f, g, &EvalDifferenceCurve);
}

FXCurvePtr ProductCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakePairCurve(f, g, &EvalProductCurve);
}

FXCurvePtr EasingCurve(float (*ease)(float x)) {
    return MakeCurve(new Ease0Block{ease}, &EvalEase0Curve);
}

FXCurvePtr EasingCurve(float (*ease)(float x, float p), float p) {
    return MakeCurve(new Ease1Block{ease, p}, &EvalEase1Curve);
}

FXCurvePtr EasingCurve(float (*ease)(float x, float p, float q), float p, float q) {
    return MakeCurve(new Ease2Block{ease, p, q}, &EvalEase2Curve);
}

FXCurvePtr SineCurve() {
    return FXCurvePtr(new FXInterpolationBase(nullptr, nullptr, &EvalSineCurve));
}

FXCurvePtr SplineCurve(const std::shared_ptr<TimedSplinePath>& path) {
    // No path at all behaves as a path without keys.
    return MakeCurve(new SplineBlock{path ? path : std::make_shared<TimedSplinePath>()},
                     &EvalSplineCurve);
}

}  // namespace fx
