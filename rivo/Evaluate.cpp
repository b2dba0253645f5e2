// The three evaluations of a representation.
#include "rivo/Evaluate.h"

#include <cstring>

namespace {

// Evaluates one representation of a block against its window, gathering squared errors and
// per-weight residual statistics into EvaluationStats through AddPixel, which counts outer-ring
// pixels only in the outer error and inner pixels in the per-level sums. ChoosePixel is the shared
// path: CandidateColours then ChooseModulation pick a candidate, whose weight indexes the
// statistics. At 2 bpp the stored pixels choose first, leaving a weight array with -1 elsewhere,
// and EvaluateBetween then averages those weights for the rest. ChooseFixedPixels makes once the
// choices the block's own pair cannot change, and EvaluateRepresentationAround adds them back
// before choosing the remainder. The region form sums errors per punch-through group and lets
// ChooseRegionValues pick the shared values.
void AddPixel(EvaluationStats& stats, const BlendingRecord& r, int error, int level,
              const int32_t residual[4]) {
    stats.totalImportance += r.importance;
    if (r.outer) {
        stats.outerError += error;
        return;
    }
    stats.innerError += error;
    stats.count[level] += 1;
    stats.weightSum[level] += double(r.importanceWeighted);
    for (int ch = 0; ch < 4; ++ch) {
        stats.residualSum[level][ch] += double(residual[ch]) * r.importance;
    }
}

// Merges every per-level counter and sum, then the three totals, so fixed statistics can be added
// to a fresh evaluation.
void AddEvaluation(EvaluationStats& to, const EvaluationStats& from) {
    for (int level = 0; level < 9; ++level) {
        to.count[level] += from.count[level];
        to.weightSum[level] += from.weightSum[level];
        for (int ch = 0; ch < 4; ++ch) {
            to.residualSum[level][ch] += from.residualSum[level][ch];
        }
    }
    to.innerError += from.innerError;
    to.outerError += from.outerError;
    to.totalImportance += from.totalImportance;
}

// At 2 bpp only these two kinds choose their own value; every other kind takes an averaged weight
// in EvaluateBetween.
bool IsStored(const BlendingRecord& r) {
    return r.kind2bpp == kKindStored || r.kind2bpp == kKindOneBit;
}

// A pixel's choice among its candidates (at 2 bpp a stored pixel's: one-bit pixels
// 0 or 3, and no extra candidates): its weight, and what it adds to `stats`.
int ChoosePixel(const BlendingRecord& r, ByteColour pixel, const Neighbourhood& nb, bool twoBpp,
                EvaluationStats* stats, uint8_t* chosen) {
    ByteColour candidates[8];
    const bool extra = CandidateColours(r, candidates, nb) && !twoBpp;
    int error;
    int32_t residual[4];
    // The returned index c selects both the weight (the statistics level, 0 to 8) and the stored
    // modulation value from the record's per-candidate arrays.
    const int c = ChooseModulation(&error, pixel, candidates, residual,
                                   twoBpp && r.kind2bpp == kKindOneBit, extra);
    if (chosen != nullptr) {
        *chosen = r.valueOf[c];
    }
    if (stats != nullptr) {
        AddPixel(*stats, r, error, r.weight[c], residual);
    }
    return r.weight[c];
}

// The pixels between the stored ones take the rounded average of their stored
// neighbours' weights (`weight`, -1 where a pixel is not stored).
void EvaluateBetween(const BlendingRecord* records, const ByteColour* window,
                     const Neighbourhood& nb, const LevelParams& params, bool withOuter,
                     const int* weight, EvaluationStats& stats, uint8_t* weights) {
    const int ww = params.windowWidth;
    const int wh = params.windowHeight;
    const int n = ww * wh;
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        // Pixels that already have a weight are stored ones; outer stored pixels keep their weight
        // even when not counted, so they still feed the averages of their neighbours.
        if (weight[k] >= 0 || (r.outer && !withOuter)) {
            continue;
        }
        // Window pixels are stored rows first, so k splits into column i and row j.
        const int i = k % ww;
        const int j = k / ww;
        int sum = 0;
        int present = 0;
        auto take = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < ww && y < wh && weight[y * ww + x] >= 0) {
                sum += weight[y * ww + x];
                ++present;
            }
        };
        // A vertical pixel averages only above and below, a horizontal one only left and right,
        // any other kind all four; neighbours outside the window or without a weight are skipped,
        // never wrapped.
        if (r.kind2bpp != kKindVertical) {
            take(i - 1, j);
            take(i + 1, j);
        }
        if (r.kind2bpp != kKindHorizontal) {
            take(i, j - 1);
            take(i, j + 1);
        }
        // Rounded to nearest: weights 3, 5 and 8 give (16 + 1) / 3 = 5; with no neighbour present
        // the weight is 0.
        const int w = present > 0 ? (sum + present / 2) / present : 0;
        ByteColour mixA;
        ByteColour mixB;
        MixedColours(r, nb, &mixA, &mixB);
        // The mixed colours are blended by 8 - w and w eighths, so the residual is measured
        // against the colour the decoder would produce for this weight.
        const ByteColour colour = Blend8(mixA, mixB, 8 - w, w);
        int32_t residual[4];
        Differences(window[k], colour, residual);
        AddPixel(stats, r, Distance2(window[k], colour), w, residual);
        if (weights != nullptr) {
            weights[k] = uint8_t(w);
        }
    }
    // Stored weights are copied in a second pass, so `weights` ends with every stored pixel's
    // weight, outer ones included, while skipped outer unstored pixels stay untouched.
    if (weights != nullptr) {
        for (int k = 0; k < n; ++k) {
            if (weight[k] >= 0) {
                weights[k] = uint8_t(weight[k]);
            }
        }
    }
}

}  // namespace

void ClearEvaluation(EvaluationStats& stats) {
    // Zeroes every counter, sum and total at once.
    std::memset(&stats, 0, sizeof stats);
}

void EvaluateRepresentation(const BlendingRecord* records, const ByteColour* window,
                            const Neighbourhood& nb, const LevelParams& params, bool withOuter,
                            EvaluationStats& stats, uint8_t* chosen) {
    const int n = params.windowWidth * params.windowHeight;
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        if (r.outer && !withOuter) {
            continue;
        }
        // At 4 bpp each pixel chooses on its own, with extra candidates allowed.
        ChoosePixel(r, window[k], nb, false, &stats, chosen != nullptr ? &chosen[k] : nullptr);
    }
}

void EvaluateRepresentation2bpp(const BlendingRecord* records, const ByteColour* window,
                                const Neighbourhood& nb, const LevelParams& params, bool withOuter,
                                EvaluationStats& stats, uint8_t* chosen, uint8_t* weights) {
    const int n = params.windowWidth * params.windowHeight;
    int weight[kMaxWindowPixels];
    // Stored pixels first; outer ones too, for the averages of their neighbours.
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        weight[k] = -1;
        // Outer stored pixels choose even without `withOuter`, with no statistics, only to provide
        // weights for the averages.
        if (IsStored(r)) {
            weight[k] =
                ChoosePixel(r, window[k], nb, true, !r.outer || withOuter ? &stats : nullptr,
                            chosen != nullptr ? &chosen[k] : nullptr);
        }
    }
    EvaluateBetween(records, window, nb, params, withOuter, weight, stats, weights);
}

void ChooseFixedPixels(const BlendingRecord* records, const ByteColour* window,
                       const Neighbourhood& nb, const LevelParams& params, FixedPixels& fixed) {
    const bool twoBpp = params.bpp == 2;
    const int n = params.windowWidth * params.windowHeight;
    ClearEvaluation(fixed.inner);
    ClearEvaluation(fixed.outer);
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        fixed.weight[k] = -1;
        // Pixels whose candidates move with the block's own pair keep -1 and are chosen again for
        // each pair; at 2 bpp only stored pixels are considered at all.
        if ((!twoBpp || IsStored(r)) && !CandidatesMoveWithOwnPair(r, nb)) {
            // Inner and outer contributions are kept apart so EvaluateRepresentationAround can add
            // the outer part only when `withOuter` is set.
            fixed.weight[k] = ChoosePixel(r, window[k], nb, twoBpp,
                                          r.outer ? &fixed.outer : &fixed.inner, nullptr);
        }
    }
}

void EvaluateRepresentationAround(const BlendingRecord* records, const ByteColour* window,
                                  const Neighbourhood& nb, const LevelParams& params,
                                  bool withOuter, const FixedPixels& fixed,
                                  EvaluationStats& stats) {
    const bool twoBpp = params.bpp == 2;
    const int n = params.windowWidth * params.windowHeight;
    AddEvaluation(stats, fixed.inner);
    if (withOuter) {
        AddEvaluation(stats, fixed.outer);
    }
    int weight[kMaxWindowPixels];
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        weight[k] = fixed.weight[k];
        // Only pixels that `fixed` left at -1 are chosen here, and at 2 bpp only the stored ones.
        if (weight[k] < 0 && (!twoBpp || IsStored(r))) {
            const bool counted = !r.outer || withOuter;
            // At 2 bpp an uncounted outer stored pixel is still chosen, with no statistics,
            // because the averaged pixels need its weight; at 4 bpp it is simply skipped.
            if (counted || twoBpp) {
                weight[k] =
                    ChoosePixel(r, window[k], nb, twoBpp, counted ? &stats : nullptr, nullptr);
            }
        }
    }
    if (twoBpp) {
        EvaluateBetween(records, window, nb, params, withOuter, weight, stats, nullptr);
    }
}

// With both groups, each pair's cost is the punch-through group's error at pair[0] plus the
// ordinary group's at pair[1]; the strict comparison keeps the first of equal pairs. Otherwise
// each group takes its value of least error, ties going to the lower value, and an absent group's
// all-zero errors leave it at 0.
void ChooseRegionValues(const int64_t errors[2][4], const bool present[2], int value[2]) {
    // The punch-through pixels' value first, the ordinary pixels' second.
    static const int kMixedPairs[6][2] = {{2, 0}, {2, 1}, {2, 3}, {0, 0}, {1, 1}, {3, 3}};
    value[0] = 0;
    value[1] = 0;
    if (present[0] && present[1]) {
        int64_t best = -1;
        for (const auto& pair : kMixedPairs) {
            const int64_t e = errors[1][pair[0]] + errors[0][pair[1]];
            if (best < 0 || e < best) {
                best = e;
                value[1] = pair[0];
                value[0] = pair[1];
            }
        }
        return;
    }
    for (int g = 0; g < 2; ++g) {
        for (int v = 1; v < 4; ++v) {
            if (errors[g][v] < errors[g][value[g]]) {
                value[g] = v;
            }
        }
    }
}

void EvaluateRepresentationByRegion(const BlendingRecord* records, const ByteColour* window,
                                    const Neighbourhood& nb, const LevelParams& params,
                                    bool withOuter, const RegionBuffers& regions,
                                    EvaluationStats& stats, uint8_t* chosen) {
    (void)params;
    // Candidates are kept per pixel so the second pass can reuse those the first pass computed.
    ByteColour candidates[kMaxWindowPixels][8];
    for (int region = 0; region < regions.count; ++region) {
        const int begin = regions.start[size_t(region)];
        const int end = regions.start[size_t(region) + 1];
        int64_t errors[2][4] = {};  // [punch-through group][value]
        bool present[2] = {false, false};
        for (int o = begin; o < end; ++o) {
            const int k = regions.order[size_t(o)];
            const BlendingRecord& r = records[k];
            if (r.outer && !withOuter) {
                continue;
            }
            const bool extra = CandidateColours(r, candidates[k], nb);
            // Palette pixels and those with extra candidates choose one by one and are counted at
            // once, outside the region's shared value.
            if (r.palette || extra) {
                int error;
                int32_t residual[4];
                const int c =
                    ChooseModulation(&error, window[k], candidates[k], residual, false, extra);
                AddPixel(stats, r, error, r.weight[c], residual);
                if (chosen != nullptr) {
                    chosen[k] = r.valueOf[c];
                }
                continue;
            }
            // The punch-through flag indexes the group, 0 for ordinary pixels and 1 for
            // punched-through ones.
            present[r.punchThrough] = true;
            for (int v = 0; v < 4; ++v) {
                errors[r.punchThrough][v] += Distance2(window[k], candidates[k][v]);
            }
        }
        int value[2];
        ChooseRegionValues(errors, present, value);
        for (int o = begin; o < end; ++o) {
            const int k = regions.order[size_t(o)];
            const BlendingRecord& r = records[k];
            // The second pass counts the grouped pixels at their shared value; pixels with more
            // than four candidates are left out here.
            if ((r.outer && !withOuter) || r.palette || r.candidateCount > 4) {
                continue;
            }
            // The shared value indexes the candidate, the weight and the stored value, just as a
            // chosen candidate does in ChoosePixel.
            const int v = value[r.punchThrough];
            int32_t residual[4];
            Differences(window[k], candidates[k][v], residual);
            AddPixel(stats, r, Distance2(window[k], candidates[k][v]), r.weight[v], residual);
            if (chosen != nullptr) {
                chosen[k] = r.valueOf[v];
            }
        }
    }
}
