// Convex clip polygons in normalized device coordinates: a polygon cut by the
// half-plane a x + b y + c >= 0 in the Sutherland-Hodgman manner. The render
// device clips the screen square by every pushed clip plane and fills the stencil
// buffer with what is left.
// Depends on FPoint and the checks.
#pragma once

#include <vector>

#include "Utils/Checks.h"
#include "Utils/FPoint.h"

namespace ClipSpace {

// Points this close to a line count as on it.
constexpr float kEpsilon = 0.001f;

// The point where the line through p and q meets a x + b y + c = 0, by Cramer's
// rule; lines that do not meet are reported and give p.
inline FPoint Intersect(const FPoint& p, const FPoint& q, float a, float b, float c) {
    // The edge's line: a1 x + b1 y = c1.
    const float a1 = q.y - p.y;
    const float b1 = p.x - q.x;
    const float c1 = a1 * p.x + b1 * p.y;
    const float c2 = -c;
    const float detA = a1 * b - a * b1;
    Assert(detA != 0.0f);
    if (detA == 0.0f) {
        return p;
    }
    return FPoint((c1 * b - b1 * c2) / detA, (a1 * c2 - a * c1) / detA);
}

// Cuts polygon to the side a x + b y + c >= 0; scratch is working space. A polygon
// wholly on the far side becomes empty.
inline void ClipPolygon(std::vector<FPoint>& polygon, float a, float b, float c,
                        std::vector<FPoint>& scratch) {
    if (polygon.empty()) {
        return;
    }
    bool anyOut = false;
    bool anyIn = false;
    for (const FPoint& p : polygon) {
        const float d = a * p.x + b * p.y + c;
        anyOut = anyOut || d < -kEpsilon;
        anyIn = anyIn || d > kEpsilon;
    }
    if (!anyOut) {
        return;
    }
    if (!anyIn) {
        polygon.clear();
        return;
    }
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const FPoint& p = polygon[i];
        const FPoint& q = polygon[(i + 1) % n];
        const bool pIn = a * p.x + b * p.y + c >= -kEpsilon;
        const bool qIn = a * q.x + b * q.y + c >= -kEpsilon;
        if (pIn) {
            scratch.push_back(p);
        }
        if (pIn != qIn) {
            scratch.push_back(Intersect(p, q, a, b, c));
        }
    }
    polygon.swap(scratch);
    // Fewer than three points enclose no area.
    if (polygon.size() < 3) {
        polygon.clear();
    }
}

}  // namespace ClipSpace
