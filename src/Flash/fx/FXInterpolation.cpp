// The tween curves: parameter blocks, their evaluators and the makers.
#include "Flash/fx/FXInterpolation.h"

#include "Spline/TimedSplinePath.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"

namespace fx {

// Curves are objects holding an untyped parameter block, a deleter that frees it and an evaluator
// that computes a value from the block and t. Each maker allocates its own block type, pairs it
// with the evaluator that reads that type and with FreeFxCurveBlock of the same type, and the
// destructor frees the block through that deleter when there is one. Pair curves hold two other
// curves, so curves can be built into trees whose evaluation calls down into their parts.
FXInterpolationBase::FXInterpolationBase(void* data, Deleter deleter, Evaluator evaluator)
    : data(data), deleter(deleter), evaluator(evaluator) {}

FXInterpolationBase::~FXInterpolationBase() {
    if (deleter != nullptr) {
        deleter(data);
    }
}

namespace {

template <class Block>
void FreeFxCurveBlock(void* data) {
    delete static_cast<Block*>(data);
}

template <class Block>
const Block& FxCurveBlockOf(const void* data) {
    // Correct only when data was made for this Block; nothing checks it, so each evaluator must
    // match the block its maker built.
    return *static_cast<const Block*>(data);
}

// A curve that owns block and evaluates it with evaluator.
template <class Block>
FXCurvePtr MakeFxCurve(Block* block, FXInterpolationBase::Evaluator evaluator) {
    // Ties the deleter's type to the block's type, so a block made here is deleted as the type it
    // was created with.
    return FXCurvePtr(new FXInterpolationBase(block, &FreeFxCurveBlock<Block>, evaluator));
}

struct FxConstantCurveBlock {
    float v;
};
float EvalConstantCurve(const void* data, float) {
    return FxCurveBlockOf<FxConstantCurveBlock>(data).v;
}

struct FxLinearCurveBlock {
    float slope;  // b - a
    float a;
};
float EvalLinearCurve(const void* data, float t) {
    const FxLinearCurveBlock& b = FxCurveBlockOf<FxLinearCurveBlock>(data);
    // Gives a at t 0 and b at t 1: a 2 and b 6 give 4 at t 0.5.
    return b.slope * t + b.a;
}

struct FxQuadraticCurveBlock {
    float p;  // 2c - 4b + 2a
    float q;  // 4b - 3a - c
    float a;
};
float EvalQuadraticCurve(const void* data, float t) {
    const FxQuadraticCurveBlock& b = FxCurveBlockOf<FxQuadraticCurveBlock>(data);
    // Passes through a at t 0, b at t 0.5 and c at t 1: a 0, b 1, c 0 give p -4 and q 4, so t 0.5
    // gives -1 + 2 = 1.
    return (b.p * t + b.q) * t + b.a;
}

struct FxPairCurveBlock {
    FXCurvePtr f;
    FXCurvePtr g;
};
float EvalComposedCurve(const void* data, float t) {
    const FxPairCurveBlock& b = FxCurveBlockOf<FxPairCurveBlock>(data);
    // Composition f(g(t)): g's value becomes f's input.
    const float inner = b.g->eval(t);
    return b.f->eval(inner);
}
// Each operand is evaluated in its own statement: f before g.
float EvalSumCurve(const void* data, float t) {
    const FxPairCurveBlock& b = FxCurveBlockOf<FxPairCurveBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f + g;
}
float EvalDifferenceCurve(const void* data, float t) {
    const FxPairCurveBlock& b = FxCurveBlockOf<FxPairCurveBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f - g;
}
float EvalProductCurve(const void* data, float t) {
    const FxPairCurveBlock& b = FxCurveBlockOf<FxPairCurveBlock>(data);
    const float f = b.f->eval(t);
    const float g = b.g->eval(t);
    return f * g;
}

FXCurvePtr MakeFxPairCurve(const FXCurvePtr& f, const FXCurvePtr& g,
                           FXInterpolationBase::Evaluator evaluator) {
    Assert(f && g);
    // A missing operand yields an empty curve as well as failing the check.
    if (!f || !g) {
        return FXCurvePtr();
    }
    return MakeFxCurve(new FxPairCurveBlock{f, g}, evaluator);
}

struct FxEase0CurveBlock {
    float (*ease)(float);
};
float EvalEase0Curve(const void* data, float t) {
    return FxCurveBlockOf<FxEase0CurveBlock>(data).ease(t);
}
struct FxEase1CurveBlock {
    float (*ease)(float, float);
    float p;
};
float EvalEase1Curve(const void* data, float t) {
    // The ease function gets t first and the stored parameters after it.
    const FxEase1CurveBlock& b = FxCurveBlockOf<FxEase1CurveBlock>(data);
    return b.ease(t, b.p);
}
struct FxEase2CurveBlock {
    float (*ease)(float, float, float);
    float p;
    float q;
};
float EvalEase2Curve(const void* data, float t) {
    const FxEase2CurveBlock& b = FxCurveBlockOf<FxEase2CurveBlock>(data);
    return b.ease(t, b.p, b.q);
}

float EvalSineCurve(const void*, float t) {
    return math::Sin(t);
}

struct FxSplineCurveBlock {
    // Shared with the caller: later changes to the same path show in this curve's values.
    std::shared_ptr<TimedSplinePath> path;
};
float EvalSplineCurve(const void* data, float t) {
    return FxCurveBlockOf<FxSplineCurveBlock>(data).path->GetValue(t);
}

}  // namespace

FXCurvePtr ConstantCurve(float v) {
    return MakeFxCurve(new FxConstantCurveBlock{v}, &EvalConstantCurve);
}

FXCurvePtr LinearCurve(float a, float b) {
    return MakeFxCurve(new FxLinearCurveBlock{b - a, a}, &EvalLinearCurve);
}

FXCurvePtr QuadraticCurve(float a, float b, float c) {
    const float p = 2.0f * c - 4.0f * b + 2.0f * a;
    const float q = 4.0f * b - 3.0f * a - c;
    return MakeFxCurve(new FxQuadraticCurveBlock{p, q, a}, &EvalQuadraticCurve);
}

FXCurvePtr ComposedCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakeFxPairCurve(f, g, &EvalComposedCurve);
}

FXCurvePtr SumCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakeFxPairCurve(f, g, &EvalSumCurve);
}

FXCurvePtr DifferenceCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakeFxPairCurve(f, g, &EvalDifferenceCurve);
}

FXCurvePtr ProductCurve(const FXCurvePtr& f, const FXCurvePtr& g) {
    return MakeFxPairCurve(f, g, &EvalProductCurve);
}

FXCurvePtr EasingCurve(float (*ease)(float x)) {
    return MakeFxCurve(new FxEase0CurveBlock{ease}, &EvalEase0Curve);
}

FXCurvePtr EasingCurve(float (*ease)(float x, float p), float p) {
    return MakeFxCurve(new FxEase1CurveBlock{ease, p}, &EvalEase1Curve);
}

FXCurvePtr EasingCurve(float (*ease)(float x, float p, float q), float p, float q) {
    return MakeFxCurve(new FxEase2CurveBlock{ease, p, q}, &EvalEase2Curve);
}

FXCurvePtr SineCurve() {
    // The sine reads no block, so both data and deleter are null and the destructor frees nothing.
    return FXCurvePtr(new FXInterpolationBase(nullptr, nullptr, &EvalSineCurve));
}

FXCurvePtr SplineCurve(const std::shared_ptr<TimedSplinePath>& path) {
    // No path at all behaves as a path without keys.
    return MakeFxCurve(new FxSplineCurveBlock{path ? path : std::make_shared<TimedSplinePath>()},
                       &EvalSplineCurve);
}

}  // namespace fx
