// Numeric routines of the PVRTC compressor over 4-channel colours: bounds, blends in
// float and in the decoder's 8-bit arithmetic, distances, weighted moments, oriented
// boxes, the principal axes of a covariance, widening and narrowing of channel
// depths, and the small accumulators and sorts the block compressor rests on.
//
// Channels 0, 1 and 2 are red, green and blue, channel 3 is alpha. Nothing here
// keeps state, so every routine may run on several threads at once.
//
// Depends on: nothing (plain C++).
#pragma once

#include <cstdint>

// Four single-precision channels.
struct FloatColour {
    float c[4];
};

// Four 8-bit channels; packed into 32 bits, channel 0 is the lowest byte.
struct ByteColour {
    uint8_t c[4];

    bool operator==(const ByteColour& o) const {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3];
    }
    bool operator!=(const ByteColour& o) const { return !(*this == o); }
};

uint32_t PackByteColour(ByteColour colour);
ByteColour UnpackByteColour(uint32_t packed);

// ---- Bounds: per-channel minimum and maximum ----

struct ColourBounds {
    float min[4];
    float max[4];
};

// Empty bounds: minimums at +3.4028235e38, maximums at -3.4028235e38.
void BoundsStart(ColourBounds& bounds);
void BoundsExtend(ColourBounds& bounds, ByteColour colour);
void BoundsExtend(ColourBounds& bounds, const FloatColour& colour);
// True when every channel's minimum equals its maximum.
bool BoundsFlat(const ColourBounds& bounds);

// ---- Conversions and float blends ----

// Each channel below 0 gives 0, above 255 gives 255, otherwise floor(value + 0.5).
ByteColour FloatToByte(const FloatColour& colour);
FloatColour ByteToFloat(ByteColour colour);
// a + (b - a) * t.
FloatColour Lerp(ByteColour a, ByteColour b, float t);
FloatColour Lerp(const FloatColour& a, const FloatColour& b, float t);
// accumulator += colour * t.
void AddScaled(FloatColour& accumulator, const FloatColour& colour, float t);
FloatColour Scale(const FloatColour& colour, float t);
// The lerp of two byte colours, each channel clamped into [0, 255] when t lies
// outside [0, 1].
FloatColour LerpClamped(ByteColour a, ByteColour b, float t);

// ---- 8-bit blends in the decoder's arithmetic ----

// (a * wa + b * wb) >> 3 per channel, clamped to 0-255: the blend of two colours by
// modulation weights in eighths.
ByteColour Blend8(ByteColour a, ByteColour b, int wa, int wb);
// The decoder's bilinear mix of four block colours P, Q (top left and right), R, S
// (bottom left and right) at fractions fx, fy in eighths: each colour cut back to
// its 5-bit channels and 4-bit alpha, mixed, and widened by v + (v >> 5)
// (alpha v + (v >> 4)).
ByteColour MixNeighbours(ByteColour p, ByteColour q, ByteColour r, ByteColour s, int fx, int fy);

// ---- Four channels in 16-bit lanes ----

// The channels of a byte colour in the four 16-bit lanes of a 64-bit word.
inline uint64_t ToLanes(ByteColour c) {
    return uint64_t(c.c[0]) | (uint64_t(c.c[1]) << 16) | (uint64_t(c.c[2]) << 32) |
           (uint64_t(c.c[3]) << 48);
}
// Lanes holding values 0-255 back to a byte colour.
inline ByteColour FromLanes(uint64_t v) {
    return {{uint8_t(v), uint8_t(v >> 16), uint8_t(v >> 32), uint8_t(v >> 48)}};
}
// The decoder's precision of the colours it mixes: 5-bit channels, 4-bit alpha.
constexpr uint64_t kMixPrecisionMask = 0x00F000F800F800F8ull;
constexpr uint64_t kLaneLowByte = 0x00FF00FF00FF00FFull;
// A mix summed in lanes (each lane the colours' masked channels times weights in
// 64ths, at most 64 x 248) divided by 64 and widened as the decoder widens it.
inline uint64_t WidenMixLanes(uint64_t sum) {
    const uint64_t v = (sum >> 6) & kLaneLowByte;
    return v + ((v >> 5) & 0x0000000700070007ull) + ((v >> 4) & 0x000F000000000000ull);
}
// (a * (8 - w) + b * w) >> 3 in lanes.
inline uint64_t BlendLanes(uint64_t a, uint64_t b, int w) {
    return ((a * uint64_t(8 - w) + b * uint64_t(w)) >> 3) & kLaneLowByte;
}

// ---- Distances ----

// Sum of the squared channel differences.
inline int Distance2(ByteColour a, ByteColour b) {
    int sum = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int d = int(a.c[ch]) - int(b.c[ch]);
        sum += d * d;
    }
    return sum;
}
// a - b per channel.
void Differences(ByteColour a, ByteColour b, int32_t out[4]);
// Distance2 of one colour to four candidates.
void Distances4(ByteColour colour, const ByteColour candidates[4], int out[4]);

// ---- Weighted moments ----

// Sums of w, w * ci and w * ci * cj (upper triangle, row by row: 00 01 02 03 11 12
// 13 22 23 33), in double precision.
struct Moments {
    double weight;
    double sum[4];
    double products[10];
};

void MomentsClear(Moments& moments);
// Adds a colour with weight w; with `offset`, 128 is subtracted from every channel
// first.
void MomentsAdd(Moments& moments, ByteColour colour, double w, bool offset = false);
void MomentsAdd(Moments& moments, const FloatColour& colour, double w, bool offset = false);
// The mean and the covariance of the sums divided by their total weight (which
// must not be 0).
void MomentsMeanCovariance(const Moments& moments, double mean[4], double covariance[4][4]);

// Index of channel product (i, j), i <= j, in a packed upper triangle of n rows.
inline int UpperIndex(int i, int j, int n) {
    return i * n - i * (i - 1) / 2 + (j - i);
}
// upper += w * v * v^T over the packed upper triangle of n x n.
void AccumulateOuter(double* upper, const float* v, int n, double w);
void AccumulateOuter(double* upper, const int* v, int n, double w);

// ---- Oriented boxes ----

// A basis of the colour space (rows are unit axes) and each axis's minimum and
// maximum of the projections (dot products) of the colours it was extended by.
struct OrientedBox {
    float axis[4][4];
    float min[4];
    float max[4];
};

// Basis from the rows of `basis`, extents empty.
void BoxSetBasis(OrientedBox& box, const float basis[4][4]);
// The identity basis with both extents at the one colour.
void BoxSetIdentity(OrientedBox& box, const FloatColour& colour);
void BoxExtend(OrientedBox& box, ByteColour colour);
void BoxExtend(OrientedBox& box, const FloatColour& colour);
// Moves both extents by the projection of `colour`.
void BoxShift(OrientedBox& box, const FloatColour& colour);
// Sum over the four axes of maximum minus minimum.
float BoxExtentSum(const OrientedBox& box);
// True when no colour has extended the box since its basis was set: its extents
// are still empty (a set without pixels).
bool BoxEmpty(const OrientedBox& box);
// The colour with each projection clamped into its axis's extent (rebuilt from the
// basis only when a coordinate was clamped, so a colour inside is kept as it is).
// An empty box holds nothing to clamp into: the colour is kept as it is.
FloatColour BoxClamp(const OrientedBox& box, const FloatColour& colour);

// ---- Principal axes ----

// The eigenvectors of a symmetric 4 x 4 covariance, sorted by eigenvalue, largest
// first, as the rows of `basis` (cyclic Jacobi). `eigenvalues`, when given,
// receives the sorted eigenvalues. Signs are not settled.
void PrincipalAxes(const double covariance[4][4], float basis[4][4],
                   double eigenvalues[4] = nullptr);

// The dominant axis of a symmetric n x n matrix (n at most 16) by squaring it four
// times and power iteration: writes the unit vector to `axis` and returns the norm
// of the matrix applied to it. Not used by the compressor.
double DominantAxisBySquaring(const double* matrix, int n, float* axis);
// The same for a 4 x 4 covariance.
double DominantAxis(const double covariance[4][4], float axis[4]);
// The dominant axis of the covariance scaled by each channel's standard deviation
// (one below 0.01 counting as 1), mapped back to colour space. Not used by the
// compressor.
double DominantAxisScaled(const double covariance[4][4], float axis[4]);

// ---- Channel depths ----

// 4-bit v to 8 bits: v | (v << 4).
int Widen4To8(int v);
// 5-bit v to 8 bits: (v >> 2) | (v << 3).
int Widen5To8(int v);
// An 8-bit value narrowed to n bits: floor((2^n - 1) * v / 255 + 0.5).
int NarrowTo(int value, int bits);
// The colour packed into four fields, alpha highest, then channels 0, 1 and 2,
// each truncated to its width (widths[0..3] for channels 0, 1, 2 and alpha).
uint32_t PackFields(ByteColour colour, const int widths[4]);

// ---- Sorting ----

void SortFloats(float* values, int count);
