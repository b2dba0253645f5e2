// The plain easing functions: each maps a progress x (normally 0 to 1) to a value
// that is 0 at 0 and 1 at 1, following its curve in between. The tween curves of the
// display-list scripting, the screen's layer transitions and the kinetic scroller
// evaluate them.
//
// All arithmetic is in float; the transcendental functions are evaluated in double
// precision and narrowed to float, so results are the same on every platform.
// Pure functions, callable from any thread. Depends on nothing.
#pragma once

namespace Easing {

float Linear(float x);

float InQuad(float x);
float OutQuad(float x);
float InOutQuad(float x);
float OutInQuad(float x);

float InCubic(float x);
float OutCubic(float x);
float InOutCubic(float x);
float OutInCubic(float x);

float InQuart(float x);
float OutQuart(float x);
float InOutQuart(float x);
float OutInQuart(float x);

float InQuint(float x);
float OutQuint(float x);
float InOutQuint(float x);
float OutInQuint(float x);

float InSine(float x);
float OutSine(float x);
float InOutSine(float x);
float OutInSine(float x);

float InExpo(float x);
float OutExpo(float x);
float InOutExpo(float x);
float OutInExpo(float x);

float InCirc(float x);
float OutCirc(float x);
float InOutCirc(float x);
float OutInCirc(float x);

// An S-curve blended into the straight line: at the start (In), at the end (Out).
float InCurve(float x);
float OutCurve(float x);
// One full wave: SineCurve rises from 0 to 1 at 0.5 and falls back to 0 at 1;
// CosineCurve starts at 0.5, peaks at 0.25 and bottoms at 0.75.
float SineCurve(float x);
float CosineCurve(float x);

// s: the overshoot.
float InBack(float x, float s);
float OutBack(float x, float s);
float InOutBack(float x, float s);
float OutInBack(float x, float s);

// a: how deep the dips after the first landing fall.
float InBounce(float x, float a);
float OutBounce(float x, float a);
float InOutBounce(float x, float a);
float OutInBounce(float x, float a);

// amplitude and period of the oscillation.
float InElastic(float x, float amplitude, float period);
float OutElastic(float x, float amplitude, float period);
float InOutElastic(float x, float amplitude, float period);
float OutInElastic(float x, float amplitude, float period);

}  // namespace Easing
