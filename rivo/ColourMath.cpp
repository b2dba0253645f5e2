// Colour arithmetic, moments, oriented boxes and eigen solvers of the compressor.
#include "rivo/ColourMath.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

uint32_t PackByteColour(ByteColour colour) {
    // Channel 0 goes in the lowest byte: {1, 2, 3, 4} packs to 0x04030201, and UnpackByteColour
    // undoes this.
    return uint32_t(colour.c[0]) | (uint32_t(colour.c[1]) << 8) | (uint32_t(colour.c[2]) << 16) |
           (uint32_t(colour.c[3]) << 24);
}

ByteColour UnpackByteColour(uint32_t packed) {
    return {{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)}};
}

void BoundsStart(ColourBounds& bounds) {
    // With min at +FLT_MAX and max at -FLT_MAX, the first BoundsExtend sets both ends to that
    // colour; until then min is above max.
    for (int ch = 0; ch < 4; ++ch) {
        bounds.min[ch] = FLT_MAX;
        bounds.max[ch] = -FLT_MAX;
    }
}

void BoundsExtend(ColourBounds& bounds, ByteColour colour) {
    BoundsExtend(bounds, ByteToFloat(colour));
}

void BoundsExtend(ColourBounds& bounds, const FloatColour& colour) {
    for (int ch = 0; ch < 4; ++ch) {
        bounds.min[ch] = std::min(bounds.min[ch], colour.c[ch]);
        bounds.max[ch] = std::max(bounds.max[ch], colour.c[ch]);
    }
}

// Bounds that were started but never extended have min different from max, so they do not count as
// flat.
bool BoundsFlat(const ColourBounds& bounds) {
    for (int ch = 0; ch < 4; ++ch) {
        if (bounds.min[ch] != bounds.max[ch]) {
            return false;
        }
    }
    return true;
}

ByteColour FloatToByte(const FloatColour& colour) {
    ByteColour out;
    for (int ch = 0; ch < 4; ++ch) {
        const float v = colour.c[ch];
        // Between the limits v + 0.5 is positive, so truncation is its floor.
        out.c[ch] = v < 0.0f ? 0 : v > 255.0f ? 255 : uint8_t(v + 0.5f);
    }
    return out;
}

FloatColour ByteToFloat(ByteColour colour) {
    return {{float(colour.c[0]), float(colour.c[1]), float(colour.c[2]), float(colour.c[3])}};
}

FloatColour Lerp(ByteColour a, ByteColour b, float t) {
    return Lerp(ByteToFloat(a), ByteToFloat(b), t);
}

FloatColour Lerp(const FloatColour& a, const FloatColour& b, float t) {
    FloatColour out;
    for (int ch = 0; ch < 4; ++ch) {
        // With no clamping, t = 0 gives a, t = 1 gives b, and t outside [0, 1] extrapolates past
        // the ends.
        out.c[ch] = a.c[ch] + (b.c[ch] - a.c[ch]) * t;
    }
    return out;
}

void AddScaled(FloatColour& accumulator, const FloatColour& colour, float t) {
    for (int ch = 0; ch < 4; ++ch) {
        accumulator.c[ch] += colour.c[ch] * t;
    }
}

FloatColour Scale(const FloatColour& colour, float t) {
    FloatColour out;
    for (int ch = 0; ch < 4; ++ch) {
        out.c[ch] = colour.c[ch] * t;
    }
    return out;
}

FloatColour LerpClamped(ByteColour a, ByteColour b, float t) {
    FloatColour out = Lerp(a, b, t);
    // For t inside [0, 1] the result already lies between two byte values, so clamping is needed
    // only when extrapolating.
    if (t < 0.0f || t > 1.0f) {
        for (float& v : out.c) {
            v = std::min(std::max(v, 0.0f), 255.0f);
        }
    }
    return out;
}

ByteColour Blend8(ByteColour a, ByteColour b, int wa, int wb) {
    ByteColour out;
    for (int ch = 0; ch < 4; ++ch) {
        // The weights are in eighths: a = 200 and b = 100 with wa = 6 and wb = 2 give (1200 + 200)
        // >> 3 = 175; the clamp covers weights that are negative or add up to more than 8.
        const int v = (a.c[ch] * wa + b.c[ch] * wb) >> 3;
        out.c[ch] = uint8_t(std::min(std::max(v, 0), 255));
    }
    return out;
}

ByteColour MixNeighbours(ByteColour p, ByteColour q, ByteColour r, ByteColour s, int fx, int fy) {
    ByteColour out;
    for (int ch = 0; ch < 4; ++ch) {
        // Each channel keeps only its top 5 bits (top 4 for alpha) before it is interpolated.
        const int mask = ch == 3 ? 0xF0 : 0xF8;
        const int P = p.c[ch] & mask;
        const int Q = q.c[ch] & mask;
        const int R = r.c[ch] & mask;
        const int S = s.c[ch] & mask;
        // `top` blends p toward q by fx eighths and `bottom` blends r toward s; the second blend
        // by fy eighths brings the scale to 64, which the shift by 6 removes.
        const int top = P * 8 + (Q - P) * fx;
        const int bottom = R * 8 + (S - R) * fx;
        const int v = std::min(std::max((top * 8 + (bottom - top) * fy) >> 6, 0), 255);
        // Adding v shifted down by 5 (by 4 for alpha) copies the top bits into the cleared low
        // bits: with fx = fy = 0 and p = 248, v is 248 and the output is 255; alpha 240 becomes
        // 255.
        out.c[ch] = uint8_t(std::min(v + (v >> (ch == 3 ? 4 : 5)), 255));
    }
    return out;
}

void Differences(ByteColour a, ByteColour b, int32_t out[4]) {
    for (int ch = 0; ch < 4; ++ch) {
        // Signed a - b for each channel, in the range -255 to 255.
        out[ch] = int32_t(a.c[ch]) - int32_t(b.c[ch]);
    }
}

void Distances4(ByteColour colour, const ByteColour candidates[4], int out[4]) {
    for (int k = 0; k < 4; ++k) {
        out[k] = Distance2(colour, candidates[k]);
    }
}

void MomentsClear(Moments& moments) {
    // Value-initialisation sets the weight, the sums and the products all to zero.
    moments = Moments{};
}

void MomentsAdd(Moments& moments, ByteColour colour, double w, bool offset) {
    MomentsAdd(moments, ByteToFloat(colour), w, offset);
}

void MomentsAdd(Moments& moments, const FloatColour& colour, double w, bool offset) {
    double c[4];
    for (int ch = 0; ch < 4; ++ch) {
        // With `offset`, each byte is centred by subtracting 128; this moves the mean by -128 but
        // leaves the covariance unchanged.
        c[ch] = double(colour.c[ch]) - (offset ? 128.0 : 0.0);
    }
    moments.weight += w;
    // The products are packed as the upper triangle row by row (0,0), (0,1), (0,2), (0,3), (1,1)
    // and so on, 10 entries in all.
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        moments.sum[i] += w * c[i];
        for (int j = i; j < 4; ++j) {
            moments.products[k++] += w * c[i] * c[j];
        }
    }
}

void MomentsMeanCovariance(const Moments& moments, double mean[4], double covariance[4][4]) {
    // A zero weight makes `inv` infinite, so this must only be called after something has been
    // added.
    const double inv = 1.0 / moments.weight;
    for (int i = 0; i < 4; ++i) {
        mean[i] = moments.sum[i] * inv;
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i; j < 4; ++j) {
            // Each covariance is E[ci cj] - mean_i mean_j, worked out for j >= i and mirrored to
            // keep the matrix symmetric.
            const double v = moments.products[UpperIndex(i, j, 4)] * inv - mean[i] * mean[j];
            covariance[i][j] = covariance[j][i] = v;
        }
    }
}

void AccumulateOuter(double* upper, const float* v, int n, double w) {
    // `upper` must hold n(n+1)/2 entries packed row by row: 10 when n is 4.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            upper[k++] += w * double(v[i]) * double(v[j]);
        }
    }
}

void AccumulateOuter(double* upper, const int* v, int n, double w) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            upper[k++] += w * double(v[i]) * double(v[j]);
        }
    }
}

namespace {

float Project(const float axis[4], const FloatColour& colour) {
    return axis[0] * colour.c[0] + axis[1] * colour.c[1] + axis[2] * colour.c[2] +
           axis[3] * colour.c[3];
}

}  // namespace

void BoxSetBasis(OrientedBox& box, const float basis[4][4]) {
    for (int k = 0; k < 4; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            box.axis[k][ch] = basis[k][ch];
        }
        // The extents start empty, so BoxEmpty reports true until the first BoxExtend.
        box.min[k] = FLT_MAX;
        box.max[k] = -FLT_MAX;
    }
}

void BoxSetIdentity(OrientedBox& box, const FloatColour& colour) {
    for (int k = 0; k < 4; ++k) {
        for (int ch = 0; ch < 4; ++ch) {
            box.axis[k][ch] = k == ch ? 1.0f : 0.0f;
        }
        // The axes become the channels themselves, and the box shrinks to the single point
        // `colour`.
        box.min[k] = box.max[k] = colour.c[k];
    }
}

void BoxExtend(OrientedBox& box, ByteColour colour) {
    BoxExtend(box, ByteToFloat(colour));
}

void BoxExtend(OrientedBox& box, const FloatColour& colour) {
    for (int k = 0; k < 4; ++k) {
        const float p = Project(box.axis[k], colour);
        box.min[k] = std::min(box.min[k], p);
        box.max[k] = std::max(box.max[k], p);
    }
}

void BoxShift(OrientedBox& box, const FloatColour& colour) {
    for (int k = 0; k < 4; ++k) {
        const float p = Project(box.axis[k], colour);
        // Both ends move by the same projection, so each extent keeps its width and the box is
        // translated by `colour`.
        box.min[k] += p;
        box.max[k] += p;
    }
}

float BoxExtentSum(const OrientedBox& box) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // A box that was never extended gives a large negative sum here.
        sum += box.max[k] - box.min[k];
    }
    return sum;
}

bool BoxEmpty(const OrientedBox& box) {
    // Only axis 0 is checked, because BoxExtend fills every axis at once.
    return box.min[0] > box.max[0];
}

FloatColour BoxClamp(const OrientedBox& box, const FloatColour& colour) {
    // Clamped into empty extents every coordinate would become +-3.4e38.
    if (BoxEmpty(box)) {
        return colour;
    }
    // The four projections side by side, each lane summing its axis's products in
    // the order Project does; then the colour rebuilt channel by channel, adding the
    // axes' shares in order from 0.
    __m128 column[4] = {_mm_loadu_ps(box.axis[0]), _mm_loadu_ps(box.axis[1]),
                        _mm_loadu_ps(box.axis[2]), _mm_loadu_ps(box.axis[3])};
    _MM_TRANSPOSE4_PS(column[0], column[1], column[2], column[3]);
    __m128 p = _mm_mul_ps(column[0], _mm_set1_ps(colour.c[0]));
    for (int ch = 1; ch < 4; ++ch) {
        p = _mm_add_ps(p, _mm_mul_ps(column[ch], _mm_set1_ps(colour.c[ch])));
    }
    const __m128 low = _mm_loadu_ps(box.min);
    const __m128 high = _mm_loadu_ps(box.max);
    const __m128 below = _mm_cmplt_ps(p, low);
    // `above` leaves out the lanes that are already below, so each lane picks exactly one of min,
    // max or its own projection.
    const __m128 above = _mm_andnot_ps(below, _mm_cmpgt_ps(p, high));
    // When no projection lies outside the box, the colour is returned as it is instead of being
    // rebuilt, which avoids rounding changes.
    if (_mm_movemask_ps(_mm_or_ps(below, above)) == 0) {
        return colour;
    }
    p = _mm_or_ps(_mm_and_ps(below, low),
                  _mm_or_ps(_mm_and_ps(above, high), _mm_andnot_ps(_mm_or_ps(below, above), p)));
    alignas(16) float projection[4];
    _mm_store_ps(projection, p);
    __m128 out = _mm_setzero_ps();
    // Summing projection times axis rebuilds the colour exactly when the axes are orthonormal, as
    // the ones PrincipalAxes produces are.
    for (int k = 0; k < 4; ++k) {
        out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(projection[k]), _mm_loadu_ps(box.axis[k])));
    }
    FloatColour result;
    _mm_storeu_ps(result.c, out);
    return result;
}

void PrincipalAxes(const double covariance[4][4], float basis[4][4], double eigenvalues[4]) {
    const int n = 4;
    double a[4][4];
    double v[4][4];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            a[i][j] = covariance[i][j];
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    }

    // Cyclic Jacobi: each sweep rotates away every off-diagonal element above the
    // threshold, which starts at the mean absolute off-diagonal element and falls
    // by 16 per sweep.
    double offSum = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            offSum += std::fabs(a[i][j]);
        }
    }
    // The start is the mean of the 6 off-diagonal absolute values (2 x sum / 12), and the stop is
    // that mean times 2^-23; dividing by 16 each time allows at most 6 sweeps (2^0 down to 2^-20).
    const double start = 2.0 * offSum / double(n * (n - 1));
    const double stop = start * std::ldexp(1.0, -23);
    // A matrix that is already diagonal skips the loop, and its basis is the identity.
    for (double threshold = start; offSum > 0.0 && threshold >= stop; threshold /= 16.0) {
        for (int p = 0; p < n; ++p) {
            for (int q = p + 1; q < n; ++q) {
                if (std::fabs(a[p][q]) <= threshold) {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // t is the smaller-magnitude root of t^2 + 2 theta t - 1 = 0, so the rotation is
                // by at most 45 degrees, which keeps the update stable.
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                const double apq = a[p][q];
                a[p][p] -= t * apq;
                a[q][q] += t * apq;
                // The rotated pair is set to exactly zero instead of being computed, because
                // computing it would leave rounding residue.
                a[p][q] = a[q][p] = 0.0;
                for (int r = 0; r < n; ++r) {
                    if (r != p && r != q) {
                        const double arp = a[r][p];
                        const double arq = a[r][q];
                        a[r][p] = a[p][r] = c * arp - s * arq;
                        a[r][q] = a[q][r] = s * arp + c * arq;
                    }
                    // v collects every rotation, so its columns end up as the eigenvectors
                    // matching the diagonal of a.
                    const double vrp = v[r][p];
                    const double vrq = v[r][q];
                    v[r][p] = c * vrp - s * vrq;
                    v[r][q] = s * vrp + c * vrq;
                }
            }
        }
        offSum = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                offSum += std::fabs(a[i][j]);
            }
        }
    }

    // Selection sort of the eigenvalues, largest first; the eigenvectors (columns
    // of v) move with them.
    double values[4];
    int order[4];
    for (int i = 0; i < n; ++i) {
        values[i] = a[i][i];
        order[i] = i;
    }
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            if (values[j] > values[best]) {
                best = j;
            }
        }
        std::swap(values[i], values[best]);
        std::swap(order[i], order[best]);
    }
    for (int k = 0; k < n; ++k) {
        for (int ch = 0; ch < n; ++ch) {
            // Row k of `basis` is the eigenvector of the k-th largest eigenvalue; eigenvalues are
            // stored only when the caller passes an array.
            basis[k][ch] = float(v[ch][order[k]]);
        }
        if (eigenvalues != nullptr) {
            eigenvalues[k] = values[k];
        }
    }
}

double DominantAxisBySquaring(const double* matrix, int n, float* axis) {
    constexpr int kMax = 16;
    // n is clamped to 1..16 to fit the fixed buffers, and `matrix` is read as n x n with the
    // clamped n.
    n = std::min(std::max(n, 1), kMax);
    double m[kMax * kMax];
    double sq[kMax * kMax];
    std::copy(matrix, matrix + n * n, m);

    // Square four times, each square divided by the square of the largest absolute
    // element, which keeps the numbers in range.
    for (int round = 0; round < 4; ++round) {
        // Four squarings give the matrix to the 16th power, in which the largest-magnitude
        // eigenvalue dominates; an element of a square is at most n times the largest element
        // squared, so each scaled square stays within n.
        double largest = 0.0;
        for (int i = 0; i < n * n; ++i) {
            largest = std::max(largest, std::fabs(m[i]));
        }
        // For a zero matrix the squaring stops here, every column norm is 0, and the start vector
        // falls back to the first unit axis.
        if (largest == 0.0) {
            break;
        }
        const double scale = 1.0 / (largest * largest);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int k = 0; k < n; ++k) {
                    s += m[i * n + k] * m[k * n + j];
                }
                sq[i * n + j] = s * scale;
            }
        }
        std::copy(sq, sq + n * n, m);
    }

    // Start from the column of largest norm, then iterate with the matrix itself.
    int bestColumn = 0;
    double bestNorm = -1.0;
    for (int j = 0; j < n; ++j) {
        double norm = 0.0;
        for (int i = 0; i < n; ++i) {
            norm += m[i * n + j] * m[i * n + j];
        }
        if (norm > bestNorm) {
            bestNorm = norm;
            bestColumn = j;
        }
    }
    double vec[kMax];
    double next[kMax];
    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
        vec[i] = m[i * n + bestColumn];
        norm += vec[i] * vec[i];
    }
    if (norm == 0.0) {
        for (int i = 0; i < n; ++i) {
            vec[i] = i == 0 ? 1.0 : 0.0;
        }
    } else {
        norm = std::sqrt(norm);
        for (int i = 0; i < n; ++i) {
            vec[i] /= norm;
        }
    }
    // At most 40 power-iteration steps with the original matrix, stopping once the summed absolute
    // change of the unit vector is below 0.005.
    for (int step = 0; step < 40; ++step) {
        double length = 0.0;
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) {
                s += matrix[i * n + k] * vec[k];
            }
            next[i] = s;
            length += s * s;
        }
        if (length == 0.0) {
            break;
        }
        length = std::sqrt(length);
        double change = 0.0;
        for (int i = 0; i < n; ++i) {
            next[i] /= length;
            change += std::fabs(next[i] - vec[i]);
            vec[i] = next[i];
        }
        if (change < 0.005) {
            break;
        }
    }
    // The return value is the length of the matrix times the axis, which equals the magnitude of
    // the eigenvalue when the axis is an eigenvector.
    double result = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) {
            s += matrix[i * n + k] * vec[k];
        }
        result += s * s;
        axis[i] = float(vec[i]);
    }
    return std::sqrt(result);
}

double DominantAxis(const double covariance[4][4], float axis[4]) {
    return DominantAxisBySquaring(&covariance[0][0], 4, axis);
}

double DominantAxisScaled(const double covariance[4][4], float axis[4]) {
    double deviation[4];
    for (int i = 0; i < 4; ++i) {
        const double d = std::sqrt(std::max(covariance[i][i], 0.0));
        // Deviations below 0.01 are replaced by 1 so that a nearly constant channel does not blow
        // up the scaled matrix.
        deviation[i] = d < 0.01 ? 1.0 : d;
    }
    double scaled[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            scaled[i][j] = covariance[i][j] / (deviation[i] * deviation[j]);
        }
    }
    const double result = DominantAxis(scaled, axis);
    double length = 0.0;
    for (int i = 0; i < 4; ++i) {
        // The axis found for the scaled matrix is mapped back by multiplying by the deviations and
        // is then normalised; the returned magnitude still belongs to the scaled matrix.
        axis[i] = float(axis[i] * deviation[i]);
        length += double(axis[i]) * axis[i];
    }
    if (length > 0.0) {
        length = std::sqrt(length);
        for (int i = 0; i < 4; ++i) {
            axis[i] = float(axis[i] / length);
        }
    }
    return result;
}

int Widen4To8(int v) {
    // The nibble is repeated: 0xA becomes 0xAA, so 15 maps to 255 and 0 to 0.
    return v | (v << 4);
}

int Widen5To8(int v) {
    // The top bits are repeated below the shifted value: 31 becomes 248 | 7 = 255, and 16 becomes
    // 128 | 4 = 132.
    return (v >> 2) | (v << 3);
}

int NarrowTo(int value, int bits) {
    // The value is scaled to the field's range and rounded: 128 in 5 bits gives floor(31 x 128 /
    // 255 + 0.5) = floor(16.06) = 16.
    const float top = float((1 << bits) - 1);
    return int(std::floor(top * float(value) / 255.0f + 0.5f));
}

uint32_t PackFields(ByteColour colour, const int widths[4]) {
    // Alpha takes the highest bits, then channels 0, 1 and 2 follow, each keeping its top
    // widths[ch] bits; for (255, 0, 255, 255) with widths {5, 5, 5, 1} the result is 0xFC1F.
    uint32_t packed = uint32_t(colour.c[3]) >> (8 - widths[3]);
    for (int ch = 0; ch < 3; ++ch) {
        packed = (packed << widths[ch]) | (uint32_t(colour.c[ch]) >> (8 - widths[ch]));
    }
    return packed;
}

void SortFloats(float* values, int count) {
    // Ascending order.
    std::sort(values, values + count);
}
