// Endpoint fitting, refinement and perturbation.
#include "rivo/Refine.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "rivo/Quantise.h"

// Fractions (t0, t1) along A to B from which PerturbRepresentation builds new colours: {-0.25,
// 1.25} widens the pair by a quarter of its span at each end, {1.0, 0.0} swaps the colours, and
// {0.375, 0.625} narrows the pair to its middle quarter.
const float kPerturbationPairs[10][2] = {
    {-0.25f, 1.25f}, {-0.5f, 1.0f},  {0.0f, 1.5f}, {0.0f, 0.125f},   {0.875f, 1.0f},
    {0.0f, 0.625f},  {0.375f, 1.0f}, {1.0f, 0.0f}, {0.375f, 0.625f}, {0.75f, 0.25f},
};

// Levels k = 0 to 8 sit at t = k / 8, so A is the line's value at t = 0 and B at t = 1. Only
// weightSum, count and residualSum are read, and RefineRepresentation uses the result to choose
// between rounding the corrected colours straight to bytes and quantising them as a pair.
bool FitEndpoints(const EvaluationStats& stats, FloatColour* correctionA,
                  FloatColour* correctionB) {
    // Per level: the correction that would move its pixels onto their colours. A
    // pixel gets the block's colours only by its neighbour weight (64ths), so the
    // importance-weighted mean residual is divided by the weighted mean share.
    // Channels 0 and 1, and 2 and 3, are computed side by side, each with the
    // operations of one channel in the same order.
    __m128d correction[9][2];
    int present[9];
    int levels = 0;
    double total = 0.0;
    double meanLevel = 0.0;
    __m128d mean[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
    const __m128d sixtyFour = _mm_set1_pd(64.0);
    for (int k = 0; k < 9; ++k) {
        if (stats.weightSum[k] == 0.0 || stats.count[k] == 0) {
            continue;
        }
        present[levels++] = k;
        const double n = stats.count[k];
        total += n;
        meanLevel += n * (k / 8.0);
        const __m128d weightSum = _mm_set1_pd(stats.weightSum[k]);
        for (int h = 0; h < 2; ++h) {
            // Lane pair h holds channels 2h and 2h + 1; for example, a residual sum of 4 over a
            // weight sum of 128 gives 64 * 4 / 128 = 2.
            correction[k][h] = _mm_div_pd(
                _mm_mul_pd(sixtyFour, _mm_loadu_pd(&stats.residualSum[k][2 * h])), weightSum);
            mean[h] = _mm_add_pd(mean[h], _mm_mul_pd(_mm_set1_pd(n), correction[k][h]));
        }
    }
    for (int ch = 0; ch < 4; ++ch) {
        correctionA->c[ch] = correctionB->c[ch] = 0.0f;
    }
    if (levels == 0) {
        return false;
    }
    meanLevel /= total;
    for (__m128d& m : mean) {
        m = _mm_div_pd(m, _mm_set1_pd(total));
    }

    // One level gives no slope, so its correction goes to both colours. Level 8 pixels show only B
    // and level 0 pixels only A, so in those cases the other colour keeps 0.
    if (levels == 1) {
        const int k = present[0];
        double c[4];
        _mm_storeu_pd(&c[0], correction[k][0]);
        _mm_storeu_pd(&c[2], correction[k][1]);
        for (int ch = 0; ch < 4; ++ch) {
            correctionA->c[ch] = k == 8 ? 0.0f : float(c[ch]);
            correctionB->c[ch] = k == 0 ? 0.0f : float(c[ch]);
        }
    } else {
        // Weighted least-squares line, correction = a + slope * t, weighted by pixel count.
        // Example: level 0 with correction 2 and level 8 with correction 6, one pixel each, give
        // meanLevel 0.5, mean 4, variance 0.5, covariance 2 and slope 4, so A gets 2 and B gets 6.
        double variance = 0.0;
        __m128d covariance[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
        for (int l = 0; l < levels; ++l) {
            const int k = present[l];
            const double n = stats.count[k];
            const double d = k / 8.0 - meanLevel;
            variance += n * d * d;
            const __m128d nd = _mm_set1_pd(n * d);
            for (int h = 0; h < 2; ++h) {
                covariance[h] = _mm_add_pd(covariance[h],
                                           _mm_mul_pd(nd, _mm_sub_pd(correction[k][h], mean[h])));
            }
        }
        double cov[4];
        double means[4];
        _mm_storeu_pd(&cov[0], covariance[0]);
        _mm_storeu_pd(&cov[2], covariance[1]);
        _mm_storeu_pd(&means[0], mean[0]);
        _mm_storeu_pd(&means[2], mean[1]);
        for (int ch = 0; ch < 4; ++ch) {
            double slope = 0.0;
            if (variance > 0.0) {
                // The slope is held to +-20 by comparing cov with 20 * variance before dividing.
                if (std::fabs(cov[ch]) > 20.0 * variance) {
                    slope = cov[ch] < 0.0 ? -20.0 : 20.0;
                } else {
                    slope = cov[ch] / variance;
                }
            }
            const double a = means[ch] - slope * meanLevel;
            correctionA->c[ch] = float(a);
            correctionB->c[ch] = float(a + slope);
        }
    }
    for (int ch = 0; ch < 4; ++ch) {
        // Significant when any channel of either correction reaches 1.5 in size; below that,
        // RefineRepresentation quantises the next pair with QuantisePair instead of rounding.
        if (std::fabs(correctionA->c[ch]) >= 1.5f || std::fabs(correctionB->c[ch]) >= 1.5f) {
            return true;
        }
    }
    return false;
}

// A prepared plan answers directly. Otherwise the pair is written into the shared neighbourhood,
// overwriting what the previous call set there, and is evaluated as 2 bpp, region by region when
// regions are given, or by the plain evaluation.
int64_t EvaluatePair(const RefineContext& context, ByteColour a, ByteColour b, bool withOuter,
                     EvaluationStats& stats) {
    if (context.plan != nullptr) {
        return context.plan->Evaluate(a, b, withOuter, stats);
    }
    if (context.params->channels == 1 || context.params->channels == 2) {
        // The pair as the one- or two-channel layout will hold it.
        MakePairRepresentableInLayout(&a, &b, context.params->channels, context.params->variant);
    }
    SetOwnPair(*context.nb, a, b);
    ClearEvaluation(stats);
    if (context.params->bpp == 2) {
        EvaluateRepresentation2bpp(context.records, context.window, *context.nb, *context.params,
                                   withOuter, stats);
    } else if (context.regions != nullptr) {
        EvaluateRepresentationByRegion(context.records, context.window, *context.nb,
                                       *context.params, withOuter, *context.regions, stats);
    } else {
        EvaluateRepresentation(context.records, context.window, *context.nb, *context.params,
                               withOuter, stats);
    }
    return stats.innerError + stats.outerError;
}

// Takes the plan's error-only path when there is a plan; otherwise it runs a full evaluation into
// a local statistics block that is then dropped.
int64_t EvaluatePairError(const RefineContext& context, ByteColour a, ByteColour b,
                          bool withOuter) {
    if (context.plan != nullptr) {
        return context.plan->Error(a, b, withOuter);
    }
    EvaluationStats stats;
    return EvaluatePair(context, a, b, withOuter, stats);
}

namespace {

bool SamePair(ByteColour a0, ByteColour b0, ByteColour a1, ByteColour b1) {
    return a0 == a1 && b0 == b1;
}

// Caps a measured error one below kErrorUnmeasured, so it can never equal the unmeasured marker.
uint32_t StoredError(int64_t error) {
    return uint32_t(std::min<int64_t>(error, int64_t(kErrorUnmeasured) - 1));
}

}  // namespace

// Only the first evaluation includes the outer ring, and its outer error outer0 is added to every
// later inner error so that all totals compare. With iterations 3: k = 0 evaluates the start and
// rounds its fit, k = 1 evaluates that pair and quantises its fit as a pair, and k = 2 only
// measures the result, reverting to the start if the start was better.
void RefineRepresentation(const RefineContext& context, Representation& rep, int iterations) {
    if (iterations <= 0) {
        return;
    }
    const int variant = context.params->variant;
    const ByteColour startA = rep.a;
    const ByteColour startB = rep.b;
    ByteColour curA = startA;
    ByteColour curB = startB;
    ByteColour bestA = startA;
    ByteColour bestB = startB;
    int64_t bestError = -1;
    int64_t e0 = 0;
    int64_t outer0 = 0;
    int64_t finalError = 0;
    bool pending = false;
    ByteColour pendingA{};
    ByteColour pendingB{};
    EvaluationStats stats;

    for (int k = 0; k < iterations; ++k) {
        const bool first = k == 0;
        int64_t ek;
        // The last pair is never fitted, so only its error is needed. It includes the outer ring
        // only when it is also the first (iterations 1); outer0 is then still 0, so the ring is
        // counted once.
        if (k == iterations - 1) {
            // The last pair's statistics are not fitted: its error alone.
            ek = EvaluatePairError(context, curA, curB, first) + outer0;
        } else {
            EvaluatePair(context, curA, curB, first, stats);
            if (first) {
                outer0 = stats.outerError;
            }
            ek = stats.innerError + outer0;
        }
        if (first) {
            e0 = ek;
        }
        if (bestError < 0 || ek < bestError) {
            bestError = ek;
            bestA = curA;
            bestB = curB;
        }
        if (k == iterations - 1) {
            finalError = ek;
            // A final pair worse than the start is dropped, and the start's error e0 becomes the
            // result.
            if (e0 < ek) {
                curA = startA;
                curB = startB;
                finalError = e0;
            }
            break;
        }
        // When an earlier pair beat the current one, that best pair is quantised as a pair and
        // kept as a candidate for after the loop. This is skipped when it equals the start, whose
        // error e0 is already known.
        if (k == iterations - 2 && bestError < ek) {
            ByteColour qa;
            ByteColour qb;
            QuantisePair(ByteToFloat(bestA), ByteToFloat(bestB), variant, &qa, &qb);
            if (!SamePair(qa, qb, startA, startB)) {
                pending = true;
                pendingA = qa;
                pendingB = qb;
            }
        }

        FloatColour correctionA;
        FloatColour correctionB;
        const bool significant = FitEndpoints(stats, &correctionA, &correctionB);
        FloatColour fa = ByteToFloat(curA);
        FloatColour fb = ByteToFloat(curB);
        AddScaled(fa, correctionA, 1.0f);
        AddScaled(fb, correctionB, 1.0f);
        if (context.clamp) {
            fa = BoxClamp(context.set->box, fa);
            fb = BoxClamp(context.set->box, fb);
        }
        ByteColour na;
        ByteColour nb;
        // Large corrections on early steps are rounded straight to bytes, and two equal results
        // are split by QuantiseAsOneColour. The last two fits and small corrections go through
        // QuantisePair.
        if (k < iterations - 2 && significant) {
            na = FloatToByte(fa);
            nb = FloatToByte(fb);
            if (na == nb) {
                QuantiseAsOneColour(na, context.weightsKind, variant, fa, fb, &na, &nb);
            }
        } else {
            QuantisePair(fa, fb, variant, &na, &nb);
        }
        // Meeting the start again ends the refinement, keeping the start and e0.
        if (SamePair(na, nb, startA, startB)) {
            curA = startA;
            curB = startB;
            finalError = e0;
            break;
        }
        curA = na;
        curB = nb;
    }

    // The candidate is measured with its own outer ring and replaces the result only when strictly
    // lower.
    if (pending && !SamePair(pendingA, pendingB, curA, curB)) {
        const int64_t e = EvaluatePairError(context, pendingA, pendingB, true);
        if (e < finalError) {
            curA = pendingA;
            curB = pendingB;
            finalError = e;
        }
    }
    rep.a = curA;
    rep.b = curB;
    rep.error = StoredError(finalError);
}

// out starts as a copy of rep, so fields other than the pair carry over; its error is marked
// unmeasured so the new pair gets evaluated.
bool PerturbRepresentation(const Representation& rep, Representation& out, bool clamp,
                           const StatisticsSet& set, int variant, const float pair[2]) {
    FloatColour a = LerpClamped(rep.a, rep.b, pair[0]);
    FloatColour b = LerpClamped(rep.a, rep.b, pair[1]);
    if (clamp) {
        a = BoxClamp(set.box, a);
        b = BoxClamp(set.box, b);
    }
    out = rep;
    QuantisePair(a, b, variant, &out.a, &out.b);
    out.error = kErrorUnmeasured;
    return RepresentationsDiffer(out, rep);
}
