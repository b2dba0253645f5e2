// Float 2D point with range checks.
//
// Coordinates are meant to stay within +-2^24, where every integer is exact in a
// float; constructing a point outside that range (or from a NaN) is reported, but
// the values are kept. Depends on the checks and IPoint.
#pragma once

#include "Utils/Checks.h"
#include "Utils/IPoint.h"

constexpr float INT_FLOAT_RANGE = 16777216.0f;

struct FPoint {
    float x;
    float y;

    FPoint() : x(0.0f), y(0.0f) {}

    // The check is two compares inline; the report is out of line, so points stay
    // cheap on hot paths.
    FPoint(float x, float y) : x(x), y(y) {
        if (__builtin_expect(!(IsWithinRange(x) && IsWithinRange(y)), 0)) {
            ReportOutOfRange(x, y);
        }
    }

    FPoint(const IPoint& p) : FPoint(static_cast<float>(p.x), static_cast<float>(p.y)) {}

    float Length() const;
    // Scales to length 1; a zero point is reported and left as it is.
    void Normalize();
    // Each coordinate rounded half away from zero.
    IPoint Rounded() const;

    FPoint operator+(const FPoint& p) const { return FPoint(x + p.x, y + p.y); }
    FPoint operator-(const FPoint& p) const { return FPoint(x - p.x, y - p.y); }
    FPoint operator*(float scale) const { return FPoint(x * scale, y * scale); }
    FPoint operator/(float scale) const {
        Assert(scale != 0);
        const float inv = 1.0f / scale;
        return FPoint(x * inv, y * inv);
    }
    bool operator==(const FPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const FPoint& p) const { return !(*this == p); }

private:
    static bool IsWithinRange(float v) { return -INT_FLOAT_RANGE <= v && v <= INT_FLOAT_RANGE; }
    // Reports each coordinate outside the range (or NaN).
    [[gnu::cold, gnu::noinline]] static void ReportOutOfRange(float x, float y);
};
