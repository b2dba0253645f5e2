// Integer 2D point: widget positions, mouse coordinates, sizes in pixels.
//
// The operators compute in int, so their callers keep the coordinates in range.
// Where they cannot, SaturatedInt, SaturatedPoint, SaturatedSum and
// SaturatedDifference compute in 64 bits and hold a coordinate beyond the range of
// int at the nearer limit, and WidePoint carries a point through any number of
// moves by int offsets exactly.
#pragma once

#include <cstdint>
#include <limits>

struct IPoint {
    int x;
    int y;

    IPoint() : x(0), y(0) {}
    IPoint(int x, int y) : x(x), y(y) {}

    // Adds in place and returns this point, so calls can be chained.
    IPoint& Add(const IPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }

    IPoint operator+(const IPoint& p) const { return IPoint(x + p.x, y + p.y); }
    IPoint operator-(const IPoint& p) const { return IPoint(x - p.x, y - p.y); }
    IPoint operator*(int k) const { return IPoint(x * k, y * k); }
    bool operator==(const IPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const IPoint& p) const { return !(*this == p); }
};

// The int nearest to v.
inline int SaturatedInt(int64_t v) {
    const int64_t low = std::numeric_limits<int>::min();
    const int64_t high = std::numeric_limits<int>::max();
    return static_cast<int>(v < low ? low : (v > high ? high : v));
}

// The point of int coordinates nearest to (x, y).
inline IPoint SaturatedPoint(int64_t x, int64_t y) {
    return IPoint(SaturatedInt(x), SaturatedInt(y));
}

// a + b, held at the limits of int.
inline IPoint SaturatedSum(const IPoint& a, const IPoint& b) {
    return SaturatedPoint(int64_t(a.x) + b.x, int64_t(a.y) + b.y);
}

// a - b, held at the limits of int.
inline IPoint SaturatedDifference(const IPoint& a, const IPoint& b) {
    return SaturatedPoint(int64_t(a.x) - b.x, int64_t(a.y) - b.y);
}

// A point in 64 bits: an int point moved by int offsets stays exact however far
// outside int the moves take it (it would take 2^32 of them to leave 64 bits), and
// comes back as an int point only where one is needed (Held).
struct WidePoint {
    int64_t x;
    int64_t y;

    WidePoint(int64_t x, int64_t y) : x(x), y(y) {}
    explicit WidePoint(const IPoint& p) : x(p.x), y(p.y) {}

    WidePoint operator-(const IPoint& p) const { return WidePoint(x - p.x, y - p.y); }
    // The int point nearest to this one.
    IPoint Held() const { return SaturatedPoint(x, y); }
};
