// The fx classes, operators and functions in Lua.
#include "Flash/lua/FlashFXLua.h"

#include "FlashFXLuaConverters.h"

#include <string>

#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/fx/FXEffects.h"

namespace {

using fx::FXCurvePtr;
using fx::FXEffectPtr;
using fx::FXPropertyPtr;
using fx::FXPtr;

// Backs both the global "seq" and the ".." operator on FX values; the sequencing itself is left to
// fx::Seq rather than built here.
FXPtr FxSeq(const FXPtr& a, const FXPtr& b) {
    return fx::Seq(a, b);
}
// Backs both the global "par" and the "+" operator on FX values, wrapping the two combinators in
// one FlashFXPar.
FXPtr FxPar(const FXPtr& a, const FXPtr& b) {
    return FXPtr(new fx::FlashFXPar(a, b));
}
// "atmost" and "wait" build the same FlashFXTimed node over c and t; only the last flag differs:
// false here, true for "wait".
FXPtr FxAtMost(const FXPtr& c, float t) {
    return FXPtr(new fx::FlashFXTimed(c, t, false));
}
FXPtr FxWait(const FXPtr& c, float t) {
    return FXPtr(new fx::FlashFXTimed(c, t, true));
}
// sleep(t) is wait(fxone, t): the shared combinator from fx::GlobalFXOne, timed with the waiting
// flag set.
FXPtr FxSleep(float t) {
    return FxWait(fx::GlobalFXOne(), t);
}
// Backs "fix" when it gets a single argument.
FXPtr FxFix(const FXPtr& c) {
    return FXPtr(new fx::FlashFXFixpoint(c));
}
// The guard is tied to o through DisplayObjectAliveCondition, so c runs under that object's
// condition.
FXPtr FxWith(IFlashDisplayObject* o, const FXPtr& c) {
    return FXPtr(new fx::FlashFXGuard<fx::DisplayObjectAliveCondition>(o, c));
}
// Registered both as "fix" with two arguments and as "fixWith"; it takes the combinator first,
// unlike "with", and the guard wraps the fixpoint, so fix(c, o) equals with(o, fix(c)).
FXPtr FxFixWith(const FXPtr& c, IFlashDisplayObject* o) {
    return FxWith(o, FxFix(c));
}
FXPtr FxWithLayer(const std::string& layer, const FXPtr& c) {
    return FXPtr(new fx::FlashFXLayerGuard(layer, c));
}
FXPtr FxDiscard(IFlashDisplayObject* o) {
    return FXPtr(new fx::FlashFXDiscard(o));
}
// Backs "effect" and the "/" operator on effects: e / 2 applies e through an effector over a time
// of 2, and "#" reuses this with a time of 0.
FXPtr FxEffect(const FXEffectPtr& e, float t) {
    return FXPtr(new fx::FlashFXEffectorLocal(e, t));
}
// "#" on an effect: applied at progress 1 in zero time.
FXPtr FxInstantEffect(const FXEffectPtr& e) {
    return FxEffect(e, 0.0f);
}
// Backs "tween" and the "%" operator on a property: p % f gives an effect that sets p from curve
// f.
FXEffectPtr FxTween(const FXPropertyPtr& p, const FXCurvePtr& f) {
    return FXEffectPtr(new fx::FlashFXEffectSetProperty(p, f));
}
// A constant curve tweened in zero time: set(p, 0.5) builds effect(tween(p, constant(0.5)), 0).
FXPtr FxSet(const FXPropertyPtr& p, float v) {
    return FxEffect(FxTween(p, fx::ConstantCurve(v)), 0.0f);
}
// The update method: the leftover time stays with the combinator.
FXPtr FxUpdate(const FXPtr& c, float dt) {
    // A nil combinator arrives as an empty pointer and gives nil back instead of being
    // dereferenced; an empty result of update also reaches Lua as nil.
    return c ? c->update(dt) : FXPtr();
}

// Backs "add" and the "+" operator on a property.
FXEffectPtr FxAdd(const FXPropertyPtr& p, const FXCurvePtr& f) {
    return FXEffectPtr(new fx::FlashFXEffectAddProperty(p, f));
}
// Backs "mult" and the "*" operator on a property.
FXEffectPtr FxMult(const FXPropertyPtr& p, const FXCurvePtr& f) {
    return FXEffectPtr(new fx::FlashFXEffectMultProperty(p, f));
}
// Scripts give the value curve before the weight curve; the effect takes the
// weight first.
FXEffectPtr FxBlend(const FXPropertyPtr& p, const FXCurvePtr& value, const FXCurvePtr& weight) {
    // blend(p, v, w) therefore builds FlashFXEffectBlendProperty(p, w, v).
    return FXEffectPtr(new fx::FlashFXEffectBlendProperty(p, weight, value));
}
// Backs "blendLinear" and the ".." operator on a property: the value is the constant v, the weight
// a linear curve from 0 to 1.
FXEffectPtr FxBlendLinear(const FXPropertyPtr& p, float v) {
    return FxBlend(p, fx::ConstantCurve(v), fx::LinearCurve(0.0f, 1.0f));
}
// Backs "unify" and the "+" operator on effects.
FXEffectPtr FxUnify(const FXEffectPtr& a, const FXEffectPtr& b) {
    return FXEffectPtr(new fx::FlashFXEffectUnion(a, b));
}

// A nil curve evaluates to 0 instead of raising.
float FxEval(const FXCurvePtr& f, float t) {
    return f ? f->eval(t) : 0.0f;
}

// One instantiation per property global ("posX", "alpha", "customBoxEndY", ...): each wraps the
// object in the given property type.
template <class Property>
FXPropertyPtr FxProperty(IFlashDisplayObject* o) {
    return FXPropertyPtr(new Property(o));
}

// The global "FX" starts c and returns the int that FX gives back.
int FxStart(const FXPtr& c) {
    return FX(c);
}

}  // namespace

void BindFlashFX(lua_State* L) {
    using namespace luabind;
    // Each class is held by its intrusive pointer type, so the nil-for-empty converters included
    // above decide how these values cross.
    module(L)[class_<fx::FlashFXCombinator, FXPtr>("FX")
                  .def("__concat", &FxSeq)
                  .def("__add", &FxPar)
                  .def("update", &FxUpdate),
              class_<fx::FlashFXPropertyCombinator, FXPropertyPtr>("FXProp")
                  .def("__add", &FxAdd)
                  .def("__mul", &FxMult)
                  .def("__mod", &FxTween)
                  .def("__concat", &FxBlendLinear),
              class_<fx::FlashFXEffectCombinator, FXEffectPtr>("FXEffect")
                  .def("__add", &FxUnify)
                  .def("__div", &FxEffect)
                  .def("__len", &FxInstantEffect),
              class_<fx::FXInterpolationBase, FXCurvePtr>("Interp")
                  .def("__add", &fx::SumCurve)
                  .def("__sub", &fx::DifferenceCurve)
                  .def("__mul", &fx::ProductCurve)
                  .def("eval", &FxEval)];
    // After the class: the global "FX" is the function.
    module(L)[def("FX", &FxStart), def("StopFX", &StopFX), def("KillFX", &KillFX),
              def("StopAllFX", &StopAllFX), def("seq", &FxSeq), def("par", &FxPar),
              def("atmost", &FxAtMost), def("wait", &FxWait), def("sleep", &FxSleep),
              def("fix", &FxFix), def("fix", &FxFixWith), def("fixWith", &FxFixWith),
              def("with", &FxWith), def("withLayer", &FxWithLayer), def("discard", &FxDiscard),
              def("effect", &FxEffect), def("set", &FxSet), def("posX", &FxProperty<fx::PropertyX>),
              def("posY", &FxProperty<fx::PropertyY>),
              def("rotation", &FxProperty<fx::PropertyRotation>),
              def("alpha", &FxProperty<fx::PropertyAlpha>),
              def("colorR", &FxProperty<fx::PropertyColorR>),
              def("colorG", &FxProperty<fx::PropertyColorG>),
              def("colorB", &FxProperty<fx::PropertyColorB>),
              def("scaleX", &FxProperty<fx::PropertyScaleX>),
              def("scaleY", &FxProperty<fx::PropertyScaleY>),
              def("scale", &FxProperty<fx::PropertyScale>),
              def("customBoxStartX", &FxProperty<fx::PropertyCustomBoxStartX>),
              def("customBoxStartY", &FxProperty<fx::PropertyCustomBoxStartY>),
              def("customBoxEndX", &FxProperty<fx::PropertyCustomBoxEndX>),
              def("customBoxEndY", &FxProperty<fx::PropertyCustomBoxEndY>), def("add", &FxAdd),
              def("mult", &FxMult), def("tween", &FxTween), def("blend", &FxBlend),
              def("blendLinear", &FxBlendLinear), def("unify", &FxUnify),
              def("constant", &fx::ConstantCurve), def("linear", &fx::LinearCurve),
              def("quad", &fx::QuadraticCurve),
              // Joins the main API's ease (t, accel, decel) as a second overload.
              def("ease", &fx::ComposedCurve)];
    // Set after both module calls, through the same converters, as shared combinators scripts can
    // hand to the functions above.
    globals(L)["fxzero"] = fx::GlobalFXZero();
    globals(L)["fxone"] = fx::GlobalFXOne();
}
