// The easing curves. Everything is computed in float except sin, cos, sqrt, pow and
// asin, which run in double and are narrowed, so that the curves give the same
// floats everywhere.
#include "Utils/Easing.h"

#include <cmath>

namespace Easing {

namespace {

// Float constants; arguments built from them are widened to double only inside the wrappers below.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = kPi * 2.0f;

float Sin(float v) {
    return static_cast<float>(std::sin(static_cast<double>(v)));
}

float Cos(float v) {
    return static_cast<float>(std::cos(static_cast<double>(v)));
}

float Sqrt(float v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

float Asin(float v) {
    return static_cast<float>(std::asin(static_cast<double>(v)));
}

// 2 to the power e.
float Pow2(float e) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(e)));
}

float Square(float v) {
    return v * v;
}

float Cube(float v) {
    return v * v * v;
}

float Fourth(float v) {
    return Square(v) * Square(v);
}

float Fifth(float v) {
    return Fourth(v) * v;
}

// The bounce with landing height h: the first arc rises to h, each later arc dips
// below h by a share of a and lands on it again.
float BounceCore(float u, float h, float a) {
    // 2.75 squared is 7.5625, so the first arc reaches exactly h at u = 1/d. Each later arc gives
    // g between 0.75 and 1, and the result is h minus (1 - g) scaled by a: at u = 1.5/d, g is 0.75
    // and the result is h - 0.25a.
    constexpr float d = 2.75f;
    if (u == 1.0f) {
        return h;
    }
    if (u < 1.0f / d) {
        return 7.5625f * u * u * h;
    }
    float g;
    if (u < 2.0f / d) {
        g = 7.5625f * Square(u - 1.5f / d) + 0.75f;
    } else if (u < 2.5f / d) {
        g = 7.5625f * Square(u - 2.25f / d) + 0.9375f;
    } else {
        g = 7.5625f * Square(u - 2.625f / d) + 0.984375f;
    }
    return h - (1.0f - g) * a;
}

// Elastic growth from b to b + c.
float ElasticInCore(float u, float b, float c, float amplitude, float period) {
    if (u == 0.0f) {
        return b;
    }
    if (u == 1.0f) {
        return b + c;
    }
    float s;
    float used;
    // When the amplitude is below |c|, the phase is a quarter period and c itself is the swing. In
    // both branches the sine term makes the formula meet b + c at u = 1. The ends are still
    // returned directly.
    if (amplitude < std::fabs(c)) {
        s = period / 4.0f;
        used = c;
    } else {
        s = period / kTwoPi * Asin(c / amplitude);
        used = amplitude;
    }
    const float v = u - 1.0f;
    return b - used * Pow2(10.0f * v) * Sin((v - s) * kTwoPi / period);
}

// Elastic settling from 0 onto c.
float ElasticOutCore(float u, float c, float amplitude, float period) {
    if (u == 0.0f) {
        return 0.0f;
    }
    if (u == 1.0f) {
        return c;
    }
    float s;
    float used;
    // This test compares c itself, not its magnitude as the in core does.
    if (c > amplitude) {
        s = period / 4.0f;
        used = c;
    } else {
        s = period / kTwoPi * Asin(c / amplitude);
        used = amplitude;
    }
    return used * Pow2(-10.0f * u) * Sin((u - s) * kTwoPi / period) + c;
}

// The wave of the blended curves: 0 at 0, 1 at 1, flat at both ends.
float SCurve(float x) {
    // The sine runs from -1 at x = 0 to 1 at x = 1, so halving and lifting it maps the curve onto
    // 0 to 1.
    return 0.5f * Sin(kPi * x - kHalfPi) + 0.5f;
}

float Clamp01(float w) {
    // Written with negations so that a NaN weight falls to 0.
    if (!(w > 0.0f)) {
        return 0.0f;
    }
    if (!(w < 1.0f)) {
        return 1.0f;
    }
    return w;
}

}  // namespace

float Linear(float x) {
    return x;
}

float InQuad(float x) {
    return x * x;
}

float OutQuad(float x) {
    // Equal to 2x - x^2, which is 0 at 0 and 1 at 1.
    return -(x - 2.0f) * x;
}

float InOutQuad(float x) {
    const float y = 2.0f * x;
    if (y < 1.0f) {
        return 0.5f * y * y;
    }
    const float u = y - 1.0f;
    // The second half, with u = y - 1, runs from 0.5 at u = 0 to 1 at u = 1.
    return -0.5f * (u * (u - 2.0f) - 1.0f);
}

float OutInQuad(float x) {
    const float y = 2.0f * x;
    // The first half is OutQuad halved and reaches 0.5 at x = 0.5; the second half is InQuad
    // shifted onto 0.5 to 1.
    if (x < 0.5f) {
        return -0.5f * (y - 2.0f) * y;
    }
    return 0.5f * Square(y - 1.0f) + 0.5f;
}

float InCubic(float x) {
    return Cube(x);
}

float OutCubic(float x) {
    return Cube(x - 1.0f) + 1.0f;
}

float InOutCubic(float x) {
    const float y = 2.0f * x;
    if (y < 1.0f) {
        return 0.5f * Cube(y);
    }
    return 0.5f * (Cube(y - 2.0f) + 2.0f);
}

float OutInCubic(float x) {
    // The odd power keeps its sign, so one formula covers both halves and is flat at the middle.
    return 0.5f * Cube(2.0f * x - 1.0f) + 0.5f;
}

float InQuart(float x) {
    return Fourth(x);
}

float OutQuart(float x) {
    return -(Fourth(x - 1.0f) - 1.0f);
}

float InOutQuart(float x) {
    const float y = 2.0f * x;
    if (y < 1.0f) {
        return 0.5f * Fourth(y);
    }
    return -0.5f * (Fourth(y - 2.0f) - 2.0f);
}

float OutInQuart(float x) {
    // The even power loses the sign, so the halves need separate branches.
    const float a = Fourth(2.0f * x - 1.0f);
    if (x < 0.5f) {
        return -0.5f * (a - 1.0f);
    }
    return 0.5f * a + 0.5f;
}

float InQuint(float x) {
    return Fifth(x);
}

float OutQuint(float x) {
    return Fifth(x - 1.0f) + 1.0f;
}

float InOutQuint(float x) {
    const float y = 2.0f * x;
    if (y < 1.0f) {
        return 0.5f * Fifth(y);
    }
    return 0.5f * (Fifth(y - 2.0f) + 2.0f);
}

float OutInQuint(float x) {
    return 0.5f * Fifth(2.0f * x - 1.0f) + 0.5f;
}

float InSine(float x) {
    if (x == 1.0f) {
        return 1.0f;
    }
    return 1.0f - Cos(x * kHalfPi);
}

float OutSine(float x) {
    return Sin(x * kHalfPi);
}

float InOutSine(float x) {
    return -0.5f * (Cos(kPi * x) - 1.0f);
}

float OutInSine(float x) {
    if (x < 0.5f) {
        return 0.5f * Sin(2.0f * x * kHalfPi);
    }
    const float y = 2.0f * x - 1.0f;
    if (y == 1.0f) {
        return 1.0f;
    }
    return 0.5f * (1.0f - Cos(y * kHalfPi)) + 0.5f;
}

float InExpo(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    // Without the guard, x = 0 would give 2^-10 - 0.001 = -0.0000234375 and x = 1 would give
    // 0.999.
    return Pow2(10.0f * (x - 1.0f)) - 0.001f;
}

float OutExpo(float x) {
    if (x == 1.0f) {
        return 1.0f;
    }
    // Without the guard, x = 1 would give 1.001 * (1 - 1/1024), which is slightly above 1.
    return 1.001f * (1.0f - Pow2(-10.0f * x));
}

float InOutExpo(float x) {
    if (x == 0.0f) {
        return 0.0f;
    }
    if (x == 1.0f) {
        return 1.0f;
    }
    const float y = 2.0f * x;
    if (y < 1.0f) {
        // The halves are InExpo and OutExpo scaled by one half, so 0.001 becomes 0.0005 and 1.001
        // becomes 0.50025.
        return 0.5f * Pow2(10.0f * (y - 1.0f)) - 0.0005f;
    }
    return 0.50025f * (2.0f - Pow2(-10.0f * (y - 1.0f)));
}

float OutInExpo(float x) {
    const float y = 2.0f * x;
    if (x < 0.5f) {
        if (y == 1.0f) {
            return 0.5f;
        }
        return 0.5f * 1.001f * (1.0f - Pow2(-10.0f * y));
    }
    const float v = y - 1.0f;
    // The second half inlines InExpo, with the same exact ends.
    const float in = (v == 0.0f || v == 1.0f) ? v : Pow2(10.0f * (v - 1.0f)) - 0.001f;
    return 0.5f * in + 0.5f;
}

float InCirc(float x) {
    // For |x| above 1 the root's argument is negative and the result is NaN.
    return -(Sqrt(1.0f - x * x) - 1.0f);
}

float OutCirc(float x) {
    return Sqrt(1.0f - Square(x - 1.0f));
}

float InOutCirc(float x) {
    const float y = 2.0f * x;
    if (y < 1.0f) {
        return -0.5f * (Sqrt(1.0f - y * y) - 1.0f);
    }
    return 0.5f * (Sqrt(1.0f - Square(y - 2.0f)) + 1.0f);
}

float OutInCirc(float x) {
    const float a = 2.0f * x - 1.0f;
    if (x < 0.5f) {
        return 0.5f * Sqrt(1.0f - a * a);
    }
    // Equal to 1 - 0.5 * sqrt(1 - a^2), which gives 0.5 at x = 0.5 and 1 at x = 1.
    return 0.5f - 0.5f * (Sqrt(1.0f - a * a) - 1.0f);
}

float InCurve(float x) {
    // The weight is 1 up to x = 0.15 and 0 from x = 0.65, so the curve starts as the S-curve and
    // ends linear.
    const float w = Clamp01(1.0f - 2.0f * x + 0.3f);
    return (1.0f - w) * x + w * SCurve(x);
}

float OutCurve(float x) {
    // Mirrored: linear up to x = 0.35 and pure S-curve from x = 0.85.
    const float w = Clamp01(1.0f - 2.0f * (1.0f - x) + 0.3f);
    return (1.0f - w) * x + w * SCurve(x);
}

float SineCurve(float x) {
    // One full wave: 0 at 0, 1 at 0.5 and back to 0 at 1.
    return 0.5f * (Sin(kTwoPi * x - kHalfPi) + 1.0f);
}

float CosineCurve(float x) {
    // Equal to 0.5 * (sin(2pi x) + 1): 0.5 at both ends, 1 at 0.25 and 0 at 0.75.
    return 0.5f * (Cos(kTwoPi * x - kHalfPi) + 1.0f);
}

float InBack(float x, float s) {
    // The curve dips below 0 before rising: with s = 1, x = 0.25 gives (0.5 - 1) * 0.0625 =
    // -0.03125.
    return ((s + 1.0f) * x - s) * x * x;
}

float OutBack(float x, float s) {
    const float t = x - 1.0f;
    return ((s + 1.0f) * t + s) * t * t + 1.0f;
}

float InOutBack(float x, float s) {
    const float y = 2.0f * x;
    // The overshoot is widened by 1.525 for the half-length curves.
    const float r = 1.525f * s;
    if (y < 1.0f) {
        return 0.5f * ((r + 1.0f) * y - r) * y * y;
    }
    const float t = y - 2.0f;
    return 0.5f * (((r + 1.0f) * t + r) * t * t + 2.0f);
}

float OutInBack(float x, float s) {
    const float c = 2.0f * x - 1.0f;
    const float d = (s + 1.0f) * c;
    // c is negative in the first half, so d + s there makes the first half the point mirror of the
    // second half about the middle.
    return 0.5f * c * c * (x < 0.5f ? d + s : d - s) + 0.5f;
}

float InBounce(float x, float a) {
    return 1.0f - BounceCore(1.0f - x, 1.0f, a);
}

float OutBounce(float x, float a) {
    return BounceCore(x, 1.0f, a);
}

float InOutBounce(float x, float a) {
    if (x < 0.5f) {
        return 0.5f * (1.0f - BounceCore(1.0f - 2.0f * x, 1.0f, a));
    }
    if (x == 1.0f) {
        return 1.0f;
    }
    return 0.5f * BounceCore(2.0f * x - 1.0f, 1.0f, a) + 0.5f;
}

float OutInBounce(float x, float a) {
    if (x < 0.5f) {
        // With landing height 0.5, the first half bounces up to 0.5 and the second half is its
        // point mirror; both give 0.5 at x = 0.5.
        return BounceCore(2.0f * x, 0.5f, a);
    }
    return 1.0f - BounceCore(2.0f - 2.0f * x, 0.5f, a);
}

float InElastic(float x, float amplitude, float period) {
    return ElasticInCore(x, 0.0f, 1.0f, amplitude, period);
}

float OutElastic(float x, float amplitude, float period) {
    return ElasticOutCore(x, 1.0f, amplitude, period);
}

float InOutElastic(float x, float amplitude, float period) {
    if (x == 0.0f) {
        return 0.0f;
    }
    const float y = 2.0f * x;
    if (y == 2.0f) {
        return 1.0f;
    }
    float s;
    float used;
    // The same phase choice as the in core with c = 1, shared by both halves.
    if (amplitude < 1.0f) {
        s = period / 4.0f;
        used = 1.0f;
    } else {
        s = period / kTwoPi * Asin(1.0f / amplitude);
        used = amplitude;
    }
    const float e = y - 1.0f;
    const float k = (e - s) * kTwoPi / period;
    if (y < 1.0f) {
        return -0.5f * used * Pow2(10.0f * e) * Sin(k);
    }
    return 0.5f * used * Pow2(-10.0f * e) * Sin(k) + 1.0f;
}

float OutInElastic(float x, float amplitude, float period) {
    if (x < 0.5f) {
        // The first half settles onto 0.5, and the second grows from 0.5 by a further 0.5.
        return ElasticOutCore(2.0f * x, 0.5f, amplitude, period);
    }
    return ElasticInCore(2.0f * x - 1.0f, 0.5f, 0.5f, amplitude, period);
}

}  // namespace Easing
