// Integer rectangle: a position and a size, half-open on its far edges.
#pragma once

#include <cstdint>

#include "Utils/IPoint.h"

struct IRect {
    int x;
    int y;
    int width;
    int height;

    IRect() : x(0), y(0), width(0), height(0) {}
    IRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    IRect(const IPoint& pos, int width, int height)
        : x(pos.x), y(pos.y), width(width), height(height) {}

    // Points on x + width or y + height are outside.
    bool Contains(const IPoint& p) const {
        return x <= p.x && p.x < int64_t(x) + width && y <= p.y && p.y < int64_t(y) + height;
    }
    // Contains for the rectangle shrunk by `inset` on every side (grown for a
    // negative one), in 64 bits: any rectangle and inset of int will do.
    bool ContainsInset(const IPoint& p, int inset) const {
        const int64_t m = inset;
        return x + m <= p.x && p.x < int64_t(x) + width - m && y + m <= p.y &&
               p.y < int64_t(y) + height - m;
    }

    // The part of this rectangle inside `second`. A rectangle wholly outside
    // collapses onto the nearest edge or corner of `second` with a zero size.
    IRect Intersection(const IRect& second) const;

    IRect MovedBy(const IPoint& p) const { return IRect(x + p.x, y + p.y, width, height); }
    IRect MovedTo(const IPoint& p) const { return IRect(p.x, p.y, width, height); }

    // Quarter turns: an odd count exchanges width and height.
    void ApplyOrientation(int orientation) {
        if (orientation == 1 || orientation == 3) {
            const int w = width;
            width = height;
            height = w;
        }
    }

    bool operator==(const IRect& r) const {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const IRect& r) const { return !(*this == r); }
};
