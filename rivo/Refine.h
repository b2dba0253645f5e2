// Refinement of a block's colour pairs against its window: the endpoint fit from an
// evaluation's residual statistics, the iterated refinement that keeps a pair only
// when it does better than its start, and the perturbations that give the
// refinement further starting points.
//
// Depends on: Blending.h, Evaluate.h, EvaluationPlan.h, Regions.h.
#pragma once

#include "rivo/Blending.h"
#include "rivo/Evaluate.h"
#include "rivo/EvaluationPlan.h"
#include "rivo/Regions.h"

// The corrections of colours A and B that best explain the residuals of an
// evaluation: per modulation weight (a level left out when its weight sum is 0) the
// correction that moves the level's pixels onto their colours, the block's own share
// of each pixel taken into account, then a regression of those corrections on the
// level, weighted by the levels' pixel counts (slope held to +-20, 0 without
// variance; a single level gives its correction to A, to B or to both). Returns
// whether any channel of either correction reaches 1.5.
bool FitEndpoints(const EvaluationStats& stats, FloatColour* correctionA, FloatColour* correctionB);

// What a refinement evaluates against.
struct RefineContext {
    const LevelParams* params;
    const ByteColour* window;
    const BlendingRecord* records;  // of the mode and trial refined
    Neighbourhood* nb;              // its self positions take the pair evaluated
    const StatisticsSet* set;       // the box fitted colours are clamped into
    int weightsKind;                // kStandardWeights or kPunchThroughWeights
    bool clamp;
    const RegionBuffers* regions;  // non-null: evaluate region by region (4 bpp)
    EvaluationPlan* plan = nullptr;  // non-null: prepared for the above, evaluates for it
};

// Total error (inner, plus outer when asked) of a pair.
int64_t EvaluatePair(const RefineContext& context, ByteColour a, ByteColour b, bool withOuter,
                     EvaluationStats& stats);
// The same total, without the statistics.
int64_t EvaluatePairError(const RefineContext& context, ByteColour a, ByteColour b, bool withOuter);

// Refines `rep` in at most `iterations` evaluations and stores its error: the fit's
// corrections are added and quantised, the outer ring is evaluated with the start
// only (its error carried into the later totals), the start is kept when nothing
// does better, and a refinement that meets its start again stops. 0 iterations
// leave the representation as it is. At 2 bpp the interpolated pixels are
// evaluated as the decoder averages them.
void RefineRepresentation(const RefineContext& context, Representation& rep, int iterations);

// The perturbation pairs (t0, t1), in the order they are tried.
extern const float kPerturbationPairs[10][2];

// Colours A + (B - A) t0 and A + (B - A) t1 (clamped to 0-255 for fractions outside
// [0, 1], and into the set's box with `clamp`), quantised as a pair. Returns whether
// the result differs from `rep`.
bool PerturbRepresentation(const Representation& rep, Representation& out, bool clamp,
                           const StatisticsSet& set, int variant, const float pair[2]);
