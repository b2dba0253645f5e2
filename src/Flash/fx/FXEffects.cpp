// The tween effects: add, mult, blend, set and union.
#include "Flash/fx/FXEffects.h"

namespace fx {

// Effects that write curve values into a property at a progress t. Add, mult and blend keep in
// _last what they put in on their previous call and take it out before putting in the new value,
// so changes others make to the property in between are kept and several such effects can act on
// one property; set overwrites, and union applies two effects in turn.
FlashFXEffectAddProperty::FlashFXEffectAddProperty(const FXPropertyPtr& property,
                                                   const FXCurvePtr& curve)
    : _property(property), _curve(curve) {}

void FlashFXEffectAddProperty::apply(float t) {
    if (!_property || !_curve) {
        return;
    }
    const float current = _property->getValue();
    const float value = _curve->eval(t);
    // Property 10 with _last 2 and a curve value of 5 becomes 13, and _last becomes 5.
    _property->setValue(current - _last + value);
    _last = _curve->eval(t);
}

FlashFXEffectMultProperty::FlashFXEffectMultProperty(const FXPropertyPtr& property,
                                                     const FXCurvePtr& curve)
    : _property(property), _curve(curve) {}

void FlashFXEffectMultProperty::apply(float t) {
    if (!_property || !_curve) {
        return;
    }
    const float current = _property->getValue();
    const float value = _curve->eval(t);
    // Property 12 with _last 2 and a curve value of 3 becomes 18.
    _property->setValue(current / _last * value);
    _last = _curve->eval(t);
    // A zero factor is stored as 1 so the next call does not divide by zero.
    if (_last == 0.0f) {
        _last = 1.0f;
    }
}

FlashFXEffectBlendProperty::FlashFXEffectBlendProperty(const FXPropertyPtr& property,
                                                       const FXCurvePtr& weight,
                                                       const FXCurvePtr& value)
    : _property(property), _weight(weight), _value(value) {}

void FlashFXEffectBlendProperty::apply(float t) {
    if (!_property || !_weight || !_value) {
        return;
    }
    // The property without this effect's own contribution.
    const float base = _property->getValue() - _last;
    const float w = _weight->eval(t);
    const float v = _value->eval(t);
    _property->setValue(v * w + (1.0f - w) * base);
    // _last becomes w times (v - base): property 10, _last 0, w 0.5 and v 20 give 15 and a _last
    // of 5, so the next call starts again from base 10.
    _last = _value->eval(t) * w + (1.0f - w) * base - base;
}

FlashFXEffectSetProperty::FlashFXEffectSetProperty(const FXPropertyPtr& property,
                                                   const FXCurvePtr& curve)
    : _property(property), _curve(curve) {}

void FlashFXEffectSetProperty::apply(float t) {
    if (!_property || !_curve) {
        return;
    }
    _property->setValue(_curve->eval(t));
}

FlashFXEffectUnion::FlashFXEffectUnion(const FXEffectPtr& first, const FXEffectPtr& second)
    : _first(first), _second(second) {}

void FlashFXEffectUnion::apply(float t) {
    if (_first) {
        _first->apply(t);
    }
    if (_second) {
        _second->apply(t);
    }
}

}  // namespace fx
