// The tween effects: each writes a property for a progress t from a curve, and is
// applied by a timed effect (FlashFXEffectorLocal) at every update of its run.
//
//   Add    adds the change of the curve since its previous application, so several
//          adds on one property sum, and a run from 0 to 1 adds curve(1) in all.
//   Mult   scales the property by the ratio of successive curve values; a
//          remembered value of 0 counts as 1, so it never divides by zero (once 0
//          is written the property stays 0 for the rest of the run).
//   Blend  moves the property from where the other influences put it toward the
//          value curve, as the weight curve goes from 0 to 1.
//   Set    writes the curve's value, whatever else acts on the property.
//   Union  applies its first effect, then its second.
//
// Within one application the property is read first, then the curves are
// evaluated, then the property is written, and then the curve behind the
// remembered value is evaluated a second time. What an effect remembers (`last`)
// lives in the effect, which the clones of a timed effect share, so it carries
// over from one run to the next. An effect built without its property or a curve
// (a script's nil) writes nothing; a union applies the parts it has.
//
// Main thread only. Depends on the effect base, the properties and the curves.
#pragma once

#include "Flash/fx/FXInterpolation.h"
#include "Flash/fx/FXProperties.h"
#include "Flash/fx/FlashFXEffectCombinator.h"

namespace fx {

class FlashFXEffectAddProperty : public FlashFXEffectCombinator {
public:
    FlashFXEffectAddProperty(const FXPropertyPtr& property, const FXCurvePtr& curve);
    void apply(float t) override;

private:
    float _last = 0.0f;
    FXPropertyPtr _property;
    FXCurvePtr _curve;
};

class FlashFXEffectMultProperty : public FlashFXEffectCombinator {
public:
    FlashFXEffectMultProperty(const FXPropertyPtr& property, const FXCurvePtr& curve);
    void apply(float t) override;

private:
    float _last = 1.0f;
    FXPropertyPtr _property;
    FXCurvePtr _curve;
};

// The weight curve is evaluated before the value curve.
class FlashFXEffectBlendProperty : public FlashFXEffectCombinator {
public:
    FlashFXEffectBlendProperty(const FXPropertyPtr& property, const FXCurvePtr& weight,
                               const FXCurvePtr& value);
    void apply(float t) override;

private:
    float _last = 0.0f;
    FXPropertyPtr _property;
    FXCurvePtr _weight;
    FXCurvePtr _value;
};

class FlashFXEffectSetProperty : public FlashFXEffectCombinator {
public:
    FlashFXEffectSetProperty(const FXPropertyPtr& property, const FXCurvePtr& curve);
    void apply(float t) override;

private:
    FXPropertyPtr _property;
    FXCurvePtr _curve;
};

class FlashFXEffectUnion : public FlashFXEffectCombinator {
public:
    FlashFXEffectUnion(const FXEffectPtr& first, const FXEffectPtr& second);
    void apply(float t) override;

private:
    FXEffectPtr _first;
    FXEffectPtr _second;
};

}  // namespace fx
