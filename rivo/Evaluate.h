// Evaluation of one representation of a block against its window: each pixel takes
// the modulation value whose candidate colour is nearest, and the errors and the
// statistics of the residuals per modulation weight are gathered for the endpoint
// fit. Three forms: pixel by pixel at 4 bpp, with the interpolated pixels of 2 bpp,
// and region by region for smooth blocks.
//
// Depends on: Blending.h, Regions.h.
#pragma once

#include <cstdint>

#include "rivo/Blending.h"
#include "rivo/Regions.h"

// Statistics by modulation weight (0 to 8 eighths: the nine fit levels).
struct EvaluationStats {
    int count[9];              // inner pixels at the level
    double weightSum[9];       // their importance x neighbour weight
    double residualSum[9][4];  // their residual (pixel minus candidate) x importance
    int64_t innerError;        // squared error of the inner pixels
    int64_t outerError;        // squared error of the outer ring, when evaluated
    int64_t totalImportance;   // importance of every evaluated pixel
};

void ClearEvaluation(EvaluationStats& stats);

// 4 bpp: every pixel off the outer ring (and on it too with `withOuter`) chooses its
// candidate. `chosen`, when given, receives each pixel's modulation value (rows
// first; untouched for pixels not evaluated).
void EvaluateRepresentation(const BlendingRecord* records, const ByteColour* window,
                            const Neighbourhood& nb, const LevelParams& params, bool withOuter,
                            EvaluationStats& stats, uint8_t* chosen = nullptr);

// The largest window a block is evaluated against.
constexpr int kMaxWindowPixels = 17 * 17;

// 2 bpp: the stored pixels choose first (one-bit pixels 0 or 3), then every
// interpolated pixel takes the rounded average of the weights of its neighbours in
// the window. `weights`, when given, receives each pixel's weight.
void EvaluateRepresentation2bpp(const BlendingRecord* records, const ByteColour* window,
                                const Neighbourhood& nb, const LevelParams& params, bool withOuter,
                                EvaluationStats& stats, uint8_t* chosen = nullptr,
                                uint8_t* weights = nullptr);

// The pixels of a window whose candidates the block's own pair does not move
// (CandidatesMoveWithOwnPair; at 2 bpp the stored ones): their choices are the same
// for every pair the block tries, so they are made once. Only the block's own pair
// may change between ChooseFixedPixels and the evaluations that use it.
struct FixedPixels {
    int weight[kMaxWindowPixels];  // the weight each chose, -1 for every other pixel
    EvaluationStats inner;         // what they add off the outer ring
    EvaluationStats outer;         // and on it
};
void ChooseFixedPixels(const BlendingRecord* records, const ByteColour* window,
                       const Neighbourhood& nb, const LevelParams& params, FixedPixels& fixed);

// EvaluateRepresentation (4 bpp) or EvaluateRepresentation2bpp with the choices of
// `fixed` taken as they are: the same statistics, bit for bit, since every sum is of
// integers, exact in any order.
void EvaluateRepresentationAround(const BlendingRecord* records, const ByteColour* window,
                                  const Neighbourhood& nb, const LevelParams& params,
                                  bool withOuter, const FixedPixels& fixed, EvaluationStats& stats);

// 4 bpp, region by region in the order the pixels joined: palette pixels choose one
// by one; the other pixels of a region share the value of least summed error (a
// region with punch-through and ordinary pixels takes the best of six pairs: the
// punch-through pixels on value 2 with the others on 0, 1 or 3, or both on one of
// 0, 1 and 3).
void EvaluateRepresentationByRegion(const BlendingRecord* records, const ByteColour* window,
                                    const Neighbourhood& nb, const LevelParams& params,
                                    bool withOuter, const RegionBuffers& regions,
                                    EvaluationStats& stats, uint8_t* chosen = nullptr);

// The values a region's ordinary pixels (value[0]) and punched-through pixels
// (value[1]) share, from each group's summed error at each value (errors[group]) and
// whether the group has pixels: with both groups, the best of the six pairs above
// (the first of equals); otherwise each group's value of least error.
void ChooseRegionValues(const int64_t errors[2][4], const bool present[2], int value[2]);
