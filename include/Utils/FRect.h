// Float rectangle given by its edges (texture coordinates, drawing areas).
#pragma once

#include <cstdint>

#include "Utils/FPoint.h"
#include "Utils/IRect.h"

struct FRect {
    float xStart;
    float xEnd;
    float yStart;
    float yEnd;

    FRect(float xStart, float xEnd, float yStart, float yEnd)
        : xStart(xStart), xEnd(xEnd), yStart(yStart), yEnd(yEnd) {}

    // The far edges are summed as integers (wide enough not to overflow) before the
    // conversion.
    FRect(const IRect& r)
        : xStart(static_cast<float>(r.x)),
          xEnd(static_cast<float>(int64_t(r.x) + r.width)),
          yStart(static_cast<float>(r.y)),
          yEnd(static_cast<float>(int64_t(r.y) + r.height)) {}

    FPoint LeftBottom() const { return FPoint(xStart, yStart); }

    FRect MovedBy(const FPoint& p) const {
        return FRect(xStart + p.x, xEnd + p.x, yStart + p.y, yEnd + p.y);
    }

    void Scale(float sx, float sy) {
        xStart *= sx;
        xEnd *= sx;
        yStart *= sy;
        yEnd *= sy;
    }
};
