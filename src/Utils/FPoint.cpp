// FPoint operations that need the maths helpers.
#include "Utils/FPoint.h"

#include "Utils/Math.h"

float FPoint::Length() const {
    return math::Sqrt(x * x + y * y);
}

void FPoint::Normalize() {
    const float sq = x * x + y * y;
    if (sq > 0.0f) {
        const float inv = math::InvSqrt(sq);
        x *= inv;
        y *= inv;
    } else {
        Assert(false);
    }
}

namespace {

// After a failed range check the coordinate is brought into range (a NaN to 0):
// converting an out-of-range float to int is undefined.
float InRange(float v) {
    if (v != v) {
        return 0.0f;
    }
    return v < -INT_FLOAT_RANGE ? -INT_FLOAT_RANGE : (v > INT_FLOAT_RANGE ? INT_FLOAT_RANGE : v);
}

}  // namespace

IPoint FPoint::Rounded() const {
    Assert(-INT_FLOAT_RANGE <= x && x <= INT_FLOAT_RANGE);
    Assert(-INT_FLOAT_RANGE <= y && y <= INT_FLOAT_RANGE);
    return IPoint(math::Round(InRange(x)), math::Round(InRange(y)));
}

void FPoint::ReportOutOfRange(float x, float y) {
    Assert(-INT_FLOAT_RANGE <= x && x <= INT_FLOAT_RANGE);
    Assert(-INT_FLOAT_RANGE <= y && y <= INT_FLOAT_RANGE);
}
