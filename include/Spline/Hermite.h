// The cubic Hermite segment shared by the engine's splines.
//
// p0, p1 are the end values and m0, m1 the end slopes per unit of the segment's
// own parameter t (0 to 1).
#pragma once

namespace spline {

template <class T>
T Hermite(const T& p0, const T& p1, const T& m0, const T& m1, float t) {
    const T d = p0 - p1;
    return p0 + m0 * t - (d * 3 + m0 * 2 + m1) * (t * t) + (d * 2 + m0 + m1) * (t * t * t);
}

// d/dt of Hermite.
template <class T>
T HermiteDerivative(const T& p0, const T& p1, const T& m0, const T& m1, float t) {
    const T d = p0 - p1;
    return m0 - (d * 6 + m0 * 4 + m1 * 2) * t + (d * 6 + (m0 + m1) * 3) * (t * t);
}

}  // namespace spline
