// The two analysis phases of a block.
#include "rivo/BlockAnalysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "rivo/Regions.h"

namespace {

// Analyses one block in two phases over its copied pixel window. Phase 0 builds three statistics
// sets: the whole window under the smooth kernel, a set that treats fully transparent pixels apart
// (alpha swapped for the mean opaque alpha, or clear pixels dropped in the variant), and the
// unweighted pixels of the block's own mask. Each set gets a principal basis and a rounded mean,
// then a box extended by its pixels. Phase 1 reads the smooth means of the 3 x 3 neighbours and
// this block's own mean, so phase 0 must already have run on all of them. It builds residual sets
// against a bilinear field of those means and shifts them back around the own mean. AnalyseBlock
// copies the window and picks the phase.
bool IsClear(ByteColour c) {
    return c.c[0] == 0 && c.c[1] == 0 && c.c[2] == 0 && c.c[3] == 0;
}

// Only channel 0 is tested: min above max marks bounds that no colour has extended.
bool BoundsEmpty(const ColourBounds& bounds) {
    return bounds.min[0] > bounds.max[0];
}

// Basis, degenerate flag and rounded mean of a set from its moments and bounds;
// the extents start empty (or at the one colour of a degenerate set).
void FinishSet(StatisticsSet& set, const Moments& moments, const ColourBounds& bounds) {
    set.bounds = bounds;
    // A basis needs positive weight and some spread; an empty or flat set falls through to an
    // identity box at a single colour.
    if (moments.weight > 0.0 && !BoundsEmpty(bounds) && !BoundsFlat(bounds)) {
        double mean[4];
        double covariance[4][4];
        MomentsMeanCovariance(moments, mean, covariance);
        float basis[4][4];
        PrincipalAxes(covariance, basis);
        BoxSetBasis(set.box, basis);
        set.degenerate = 0;
        set.mean = FloatToByte(
            FloatColour{{float(mean[0]), float(mean[1]), float(mean[2]), float(mean[3])}});
        return;
    }
    // An empty set sits at all zeros; a flat one takes its bounds' minimum, which is then its only
    // colour.
    FloatColour colour{{0.0f, 0.0f, 0.0f, 0.0f}};
    if (!BoundsEmpty(bounds)) {
        for (int ch = 0; ch < 4; ++ch) {
            colour.c[ch] = bounds.min[ch];
        }
    }
    BoxSetIdentity(set.box, colour);
    set.degenerate = 1;
    set.mean = FloatToByte(colour);
}

// The unrounded mean of a finished set: the weighted mean, or the one colour of a
// degenerate set.
FloatColour SetMean(const StatisticsSet& set, const Moments& moments) {
    if (BoundsEmpty(set.bounds)) {
        return FloatColour{{0.0f, 0.0f, 0.0f, 0.0f}};
    }
    // Unlike set.mean, which FinishSet rounds to bytes, this keeps the fractional sum / weight for
    // the shift in phase 1.
    if (set.degenerate || moments.weight <= 0.0) {
        return FloatColour{
            {set.bounds.min[0], set.bounds.min[1], set.bounds.min[2], set.bounds.min[3]}};
    }
    FloatColour mean;
    for (int ch = 0; ch < 4; ++ch) {
        mean.c[ch] = float(moments.sum[ch] / moments.weight);
    }
    return mean;
}

// An emptied set: no pixels, the identity basis with empty extents.
void EmptySet(StatisticsSet& set) {
    BoundsStart(set.bounds);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    BoxSetBasis(set.box, identity);
    set.mean = ByteColour{{0, 0, 0, 0}};
    set.degenerate = 1;
}

void AnalysePhase0(const BlockKernels& kernels, const LevelParams& params, const ByteColour* window,
                   BlockRecord& record) {
    const int n = params.windowWidth * params.windowHeight;
    const float* weights = kernels.smooth.data();
    // Alpha substitution applies only at 4 bpp outside the variant.
    const bool realpha = params.bpp == 4 && !params.variant;
    const int meanAlpha = realpha ? MeanOpaqueAlpha(weights, window, n) : 0;

    Moments moments[3];
    ColourBounds bounds[3];
    for (int s = 0; s < 3; ++s) {
        MomentsClear(moments[s]);
        BoundsStart(bounds[s]);
    }
    int treatedApart = 0;
    int ownCount = 0;
    for (int i = 0; i < n; ++i) {
        const ByteColour p = window[i];
        MomentsAdd(moments[0], p, weights[i]);
        BoundsExtend(bounds[0], p);
        // With meanAlpha 200, pixel (10, 20, 30, 0) enters set 1 as (10, 20, 30, 200) with its
        // smooth weight, so clear pixels do not stretch its axes toward alpha 0.
        if (realpha && p.c[3] == 0) {
            ByteColour q = p;
            q.c[3] = uint8_t(meanAlpha);
            MomentsAdd(moments[1], q, weights[i]);
            BoundsExtend(bounds[1], q);
            ++treatedApart;
        } else if (params.variant && IsClear(p)) {
            ++treatedApart;
        } else {
            MomentsAdd(moments[1], p, weights[i]);
            BoundsExtend(bounds[1], p);
        }
        if (kernels.mask[size_t(i)]) {
            // The own set weighs each masked pixel 1, not by the kernel.
            MomentsAdd(moments[2], p, 1.0);
            BoundsExtend(bounds[2], p);
            ++ownCount;
        }
    }

    bool transparent = false;
    for (int i = 0; i < n; ++i) {
        // The variant counts a pixel as transparent only if all four channels are zero; otherwise
        // alpha 0 is enough.
        if (kernels.mask[size_t(i)] &&
            (params.variant ? IsClear(window[i]) : window[i].c[3] == 0)) {
            transparent = true;
        }
    }

    // If no pixel or every pixel was treated apart, or set 1 got no weight, set 1 copies the
    // whole-window set so that it is never left empty.
    if (treatedApart == 0 || treatedApart == n || moments[1].weight <= 0.0) {
        moments[1] = moments[0];
        bounds[1] = bounds[0];
    } else if (BoundsFlat(bounds[1]) && !transparent) {
        bounds[0] = bounds[1];
    }
    (void)ownCount;

    for (int s = 0; s < 3; ++s) {
        FinishSet(record.sets[s], moments[s], bounds[s]);
    }
    // The boxes are extended here because FinishSet leaves their extents empty; the opaque box
    // takes pixels with nonzero alpha unchanged, without the substituted alpha.
    for (int i = 0; i < n; ++i) {
        BoxExtend(record.sets[kSetSmooth].box, window[i]);
        if (window[i].c[3] > 0) {
            BoxExtend(record.sets[kSetOpaque].box, window[i]);
        }
        if (kernels.mask[size_t(i)]) {
            BoxExtend(record.sets[kSetOwn].box, window[i]);
        }
    }
    record.transparent = transparent;
    // Both counters start at zero for the optimisation passes that follow.
    record.lastChanged = 0;
    record.lastVisited = 0;
}

void AnalysePhase1(const BlockKernels& kernels, const LevelParams& params, const ByteColour* window,
                   int row, int col, BlockRecords& records) {
    BlockRecord& record = records.At(row, col);
    const int ww = params.windowWidth;
    const int wh = params.windowHeight;
    const int n = ww * wh;

    // The colour field: the rounded means of the 3 x 3 blocks around, each at the
    // centre of its block, blended bilinearly over the window.
    FloatColour means[3][3];
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            // Neighbours wrap at the texture's edges, as in GatherNeighbourhood.
            const int r = (row + dy - 1 + records.down) % records.down;
            const int c = (col + dx - 1 + records.across) % records.across;
            means[dy][dx] = ByteToFloat(records.At(r, c).sets[kSetSmooth].mean);
        }
    }

    Moments moments[2];
    ColourBounds bounds[2];
    for (int s = 0; s < 2; ++s) {
        MomentsClear(moments[s]);
        BoundsStart(bounds[s]);
    }
    std::vector<FloatColour> residuals;
    try {
        residuals.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        std::fputs("Panic: Out of memory!\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    bool anyInnerClear = false;
    bool allInnerClear = true;
    for (int j = 0; j < wh; ++j) {
        // With bh 4, j 2 gives ty 0.5 between mean rows 0 and 1, j 4 lands exactly on row 1, and j
        // 6 gives ty 0.5 between rows 1 and 2.
        const int dy = j - params.bh;
        const int r0 = dy <= 0 ? 0 : 1;
        const float ty =
            dy <= 0 ? float(dy + params.bh) / float(params.bh) : float(dy) / float(params.bh);
        for (int i = 0; i < ww; ++i) {
            const int dx = i - params.bw;
            const int c0 = dx <= 0 ? 0 : 1;
            const float tx =
                dx <= 0 ? float(dx + params.bw) / float(params.bw) : float(dx) / float(params.bw);
            const FloatColour top = Lerp(means[r0][c0], means[r0][c0 + 1], tx);
            const FloatColour bottom = Lerp(means[r0 + 1][c0], means[r0 + 1][c0 + 1], tx);
            const FloatColour field = Lerp(top, bottom, ty);
            const size_t k = size_t(j) * ww + i;
            const ByteColour p = window[k];
            FloatColour residual;
            for (int ch = 0; ch < 4; ++ch) {
                residual.c[ch] = float(p.c[ch]) - field.c[ch];
            }
            residuals[k] = residual;
            // Outer-ring pixels still add to the moments, but not to the bounds or the boxes.
            const bool inner = i > 0 && j > 0 && i < ww - 1 && j < wh - 1;
            MomentsAdd(moments[0], residual, kernels.contrast[k]);
            if (inner) {
                BoundsExtend(bounds[0], residual);
            }
            if (p.c[3] > 0) {
                MomentsAdd(moments[1], residual, kernels.contrast[k]);
                if (inner) {
                    BoundsExtend(bounds[1], residual);
                }
            }
            if (inner) {
                anyInnerClear = anyInnerClear || p.c[3] == 0;
                allInnerClear = allInnerClear && p.c[3] == 0;
            }
        }
    }
    StatisticsSet& all = record.sets[kSetResidual];
    StatisticsSet& opaque = record.sets[kSetResidualAlpha];
    FinishSet(all, moments[0], bounds[0]);
    FinishSet(opaque, moments[1], bounds[1]);
    for (int j = 1; j < wh - 1; ++j) {
        for (int i = 1; i < ww - 1; ++i) {
            const size_t k = size_t(j) * ww + i;
            BoxExtend(all.box, residuals[k]);
            if (window[k].c[3] > 0) {
                BoxExtend(opaque.box, residuals[k]);
            }
        }
    }
    // Both means are taken before EmptySet below can reset the first set.
    FloatColour mean[2] = {SetMean(all, moments[0]), SetMean(opaque, moments[1])};
    // If every inner pixel is clear, the residual set is emptied and the shift loop skips it.
    if (allInnerClear) {
        EmptySet(all);
    }
    // With no clear inner pixel, the alpha-aware set would match the plain one, so it is copied,
    // mean included.
    if (!anyInnerClear) {
        opaque = all;
        mean[1] = mean[0];
    }
    // Back to absolute colours around the block's own mean.
    const FloatColour own = ByteToFloat(record.sets[kSetOwn].mean);
    StatisticsSet* sets[2] = {&all, &opaque};
    for (int s = 0; s < 2; ++s) {
        StatisticsSet& set = *sets[s];
        if (BoundsEmpty(set.bounds)) {
            continue;
        }
        // Residual extents and means become absolute colours by adding the own set's mean.
        BoxShift(set.box, own);
        for (int ch = 0; ch < 4; ++ch) {
            set.bounds.min[ch] += own.c[ch];
            set.bounds.max[ch] += own.c[ch];
            mean[s].c[ch] += own.c[ch];
        }
        set.mean = FloatToByte(mean[s]);
    }

    RegionBuffers regions;
    // With a 9 x 9 window (n 81), the block counts as smooth below 20 regions.
    record.smooth = CountRegions(window, ww, wh, regions) < n / 4;

    SetUpStandardRepStarts(kernels.smooth.data(), record, params, window);
}

}  // namespace

// Only pixels with nonzero alpha count; with alphas 100 and 201 at equal weight, 150.5 rounds half
// up to 151. It returns 0 when no such pixel has weight.
int MeanOpaqueAlpha(const float* weights, const ByteColour* window, int count) {
    double sum = 0.0;
    double weight = 0.0;
    for (int i = 0; i < count; ++i) {
        if (window[i].c[3] > 0) {
            sum += double(weights[i]) * window[i].c[3];
            weight += weights[i];
        }
    }
    if (weight <= 0.0) {
        return 0;
    }
    return int(std::floor(sum / weight + 0.5));
}

void AnalyseBlock(const BlockKernels& kernels, int phase, const ByteImage& image,
                  const LevelParams& params, int row, int col, BlockRecords& records) {
    std::vector<ByteColour> window;
    try {
        window.resize(size_t(params.windowWidth) * params.windowHeight);
    } catch (const std::bad_alloc&) {
        PanicOutOfMemory(947);
    }
    CopyBlockWindow(image, params, row, col, window.data());
    // Phase 0 writes only this block's record, and any nonzero phase runs phase 1.
    if (phase == 0) {
        AnalysePhase0(kernels, params, window.data(), records.At(row, col));
    } else {
        AnalysePhase1(kernels, params, window.data(), row, col, records);
    }
}
