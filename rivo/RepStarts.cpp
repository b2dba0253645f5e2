// Starting representations of a block's modes: line fits along a statistics set's
// principal axis, and clustering for the hard punch-through modes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "rivo/BlockAnalysis.h"
#include "rivo/LevelSearch.h"
#include "rivo/Quantise.h"

namespace {

// A colour with its importance weight; LineFit skips samples of weight 0.
struct Sample {
    FloatColour colour;
    float weight;
};

float Project(const float axis[4], const FloatColour& c) {
    return axis[0] * c.c[0] + axis[1] * c.c[1] + axis[2] * c.c[2] + axis[3] * c.c[3];
}

// A starting representation, its error marked unmeasured and trial 0.
Representation MakeRep(ByteColour a, ByteColour b) {
    return Representation{a, b, kErrorUnmeasured, 0};
}

Representation QuantisedRep(const FloatColour& a, const FloatColour& b, int variant) {
    ByteColour qa;
    ByteColour qb;
    QuantisePair(a, b, variant, &qa, &qb);
    return MakeRep(qa, qb);
}

// The weighted mean colour of samples[begin .. end) of the sorted list.
FloatColour MeanOf(const std::vector<LevelSample>& sorted, const std::vector<Sample>& samples,
                   int begin, int end) {
    FloatColour sum{{0.0f, 0.0f, 0.0f, 0.0f}};
    double weight = 0.0;
    for (int k = begin; k < end; ++k) {
        const Sample& s = samples[size_t(sorted[size_t(k)].pixel)];
        AddScaled(sum, s.colour, s.weight);
        weight += s.weight;
    }
    // With no weight, the zero sum is returned rather than dividing by 0.
    return weight > 0.0 ? Scale(sum, float(1.0 / weight)) : sum;
}

// Fits a pair of colours to the samples along the set's principal axis.
void LineFit(const StatisticsSet& set, const std::vector<Sample>& samples, int levelCount,
             int weightsKind, int variant, ModeEntry& entry) {
    entry.singleColour = 0;
    // A degenerate set is fitted as one colour: its mean is quantised into two pairs, the last
    // argument 0 or 1 choosing between them.
    if (set.degenerate) {
        QuantiseSingleColour(set.mean, weightsKind, variant, 0, &entry.reps[0].a, &entry.reps[0].b);
        QuantiseSingleColour(set.mean, weightsKind, variant, 1, &entry.reps[1].a, &entry.reps[1].b);
        for (int k = 0; k < 2; ++k) {
            entry.reps[k].error = kErrorUnmeasured;
            entry.reps[k].trial = 0;
        }
        entry.count = 2;
        entry.singleColour = 1;
        return;
    }

    std::vector<LevelSample> sorted;
    try {
        sorted.reserve(samples.size());
    } catch (const std::bad_alloc&) {
        PanicOutOfMemory(2192);
    }
    double total = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // pixel keeps the sample's index, so MeanOf can read the colour back after sorting.
        if (samples[i].weight != 0.0f) {
            sorted.push_back(
                {Project(set.box.axis[0], samples[i].colour), samples[i].weight, int(i), 0, 0, 0});
            total += samples[i].weight;
        }
    }
    FloatColour a{{0.0f, 0.0f, 0.0f, 0.0f}};
    FloatColour b = a;
    // One sample gives both colours that sample. With no samples, or a total weight of 0 or less,
    // both stay zero and a single start is stored.
    if (sorted.size() == 1) {
        a = b = samples[size_t(sorted[0].pixel)].colour;
    }
    if (sorted.size() < 2 || total <= 0.0) {
        entry.reps[0] = QuantisedRep(a, b, variant);
        entry.count = 1;
        return;
    }
    // lowest and highest are read from the two ends, so from here on the list is taken as
    // ascending by projection.
    PrepareLevelSamples(sorted);
    const int count = int(sorted.size());
    const float lowest = sorted.front().projection;
    const float highest = sorted.back().projection;

    // The means of the lowest and the highest eighth of the weight.
    const double eighth = total / 8.0;
    // Each loop takes whole samples until at least an eighth of the weight is covered, so it may
    // overshoot. Sixteen samples of weight 1 give eighth 2, and the means of the two lowest and
    // the two highest projections.
    double w = 0.0;
    double wp = 0.0;
    for (int k = 0; k < count && w < eighth; ++k) {
        w += sorted[size_t(k)].weight;
        wp += double(sorted[size_t(k)].weight) * sorted[size_t(k)].projection;
    }
    float low = float(wp / w);
    w = wp = 0.0;
    for (int k = count - 1; k >= 0 && w < eighth; --k) {
        w += sorted[size_t(k)].weight;
        wp += double(sorted[size_t(k)].weight) * sorted[size_t(k)].projection;
    }
    float high = float(wp / w);

    const double inverse = 1.0 / total;
    const float range = highest - lowest;
    // SearchLevels improves the (low, high) it is given and returns its error. The eighth means
    // are the first start, then each of the 28 pairs of 8 evenly spaced points from lowest
    // (points[0]) to highest (points[7]); the lowest error wins.
    double bestError =
        SearchLevels(sorted, inverse, levelCount, lowest, highest, range, &low, &high);
    float bestLow = low;
    float bestHigh = high;
    float points[8];
    for (int k = 0; k < 8; ++k) {
        points[k] = (float(k) * highest + float(7 - k) * lowest) / 7.0f;
    }
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j) {
            float l = points[i];
            float h = points[j];
            const double e =
                SearchLevels(sorted, inverse, levelCount, lowest, highest, range, &l, &h);
            if (e < bestError) {
                bestError = e;
                bestLow = l;
                bestHigh = h;
            }
        }
    }

    // Thresholds lie 3/16 of the way in from each end, kept inside [bestLow, bestHigh]: bestLow 0
    // and bestHigh 16 give 3 and 13.
    const float thresholdA =
        std::min(std::max(bestLow * 13.0f / 16.0f + bestHigh * 3.0f / 16.0f, bestLow), bestHigh);
    const float thresholdB =
        std::min(std::max(bestLow * 3.0f / 16.0f + bestHigh * 13.0f / 16.0f, bestLow), bestHigh);
    // endA starts at 1 and beginB at count - 1, so each mean covers at least one sample even when
    // no projection passes its threshold.
    int endA = 1;
    while (endA < count && sorted[size_t(endA)].projection < thresholdA) {
        ++endA;
    }
    int beginB = count - 1;
    while (beginB > 0 && sorted[size_t(beginB - 1)].projection > thresholdB) {
        --beginB;
    }
    a = MeanOf(sorted, samples, 0, endA);
    b = MeanOf(sorted, samples, beginB, count);
    // Alpha counts four times in the size that orders the pair, and the smaller colour becomes A.
    auto magnitude = [](const FloatColour& c) {
        return c.c[0] * c.c[0] + c.c[1] * c.c[1] + c.c[2] * c.c[2] + 4.0f * c.c[3] * c.c[3];
    };
    if (magnitude(a) > magnitude(b)) {
        std::swap(a, b);
    }
    entry.reps[0] = QuantisedRep(a, b, variant);
    // Three more starts on the same line: the middle half, the span from a quarter in up to B, and
    // the span from A to three quarters.
    static const float kSpans[3][2] = {{0.25f, 0.75f}, {0.25f, 1.0f}, {0.0f, 0.75f}};
    for (int k = 0; k < 3; ++k) {
        entry.reps[k + 1] =
            QuantisedRep(Lerp(a, b, kSpans[k][0]), Lerp(a, b, kSpans[k][1]), variant);
    }
    entry.count = 4;
}

// The colour of a cluster in the colour-A or colour-B form.
ByteColour ClusterForm(ByteColour mean, bool colourB, int variant) {
    // Alpha of 253 or more counts as opaque and is stored as 255. Channel depths depend on the
    // form and on opacity, and only the B form passes the variant to the alpha quantiser.
    const bool opaque = mean.c[3] >= 253;
    int depths[3];
    ChannelDepths(colourB, opaque, depths);
    ByteColour out;
    for (int ch = 0; ch < 3; ++ch) {
        out.c[ch] = uint8_t(QuantiseChannel(float(mean.c[ch]), depths[ch], false));
    }
    out.c[3] =
        uint8_t(opaque ? 255 : QuantiseTranslucentAlpha(float(mean.c[3]), colourB && variant));
    return out;
}

// Clusters of the pixels inside a 9 x 9 disc around the window's centre, paired
// into representations (the hard punch-through modes).
void Cluster(const StatisticsSet& set, const LevelParams& params, const ByteColour* window,
             ModeEntry& entry) {
    // Row widths of the disc. Rows 0 and 8 have width 0 and are skipped by the loop's guard,
    // leaving 37 pixels around column bw on rows bh - 4 to bh + 4.
    static const int kDiscRow[9] = {0, 3, 5, 7, 7, 7, 5, 3, 0};
    std::vector<ByteColour> pixels;
    for (int r = 0; r < 9; ++r) {
        const int j = params.bh - 4 + r;
        for (int d = -kDiscRow[r] / 2; d <= kDiscRow[r] / 2 && kDiscRow[r] > 0; ++d) {
            pixels.push_back(window[size_t(j) * params.windowWidth + params.bw + d]);
        }
    }
    struct Centre {
        ByteColour mean;
        int count;
    };
    std::vector<Centre> centres;
    // The first two centres are the pixels of lowest and highest projection on the principal axis,
    // the earliest pixel winning ties.
    int lowest = 0;
    int highest = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const float p = Project(set.box.axis[0], ByteToFloat(pixels[i]));
        if (p < Project(set.box.axis[0], ByteToFloat(pixels[size_t(lowest)]))) {
            lowest = int(i);
        }
        if (p > Project(set.box.axis[0], ByteToFloat(pixels[size_t(highest)]))) {
            highest = int(i);
        }
    }
    centres.push_back({pixels[size_t(lowest)], 0});
    centres.push_back({pixels[size_t(highest)], 0});

    std::vector<int> owner(pixels.size(), 0);
    // Runs at most 11 rounds of nearest-centre assignment (ties go to the lower index) and mean
    // update. The farthest pixel found during assignment becomes a new centre when its squared
    // distance exceeds 36 and there are fewer than 5 centres. The loop stops once no mean changes
    // and no centre is added.
    for (int step = 0; step < 11; ++step) {
        int farthest = -1;
        int farthestDistance = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            int best = 0;
            for (size_t c = 1; c < centres.size(); ++c) {
                if (Distance2(pixels[i], centres[c].mean) <
                    Distance2(pixels[i], centres[size_t(best)].mean)) {
                    best = int(c);
                }
            }
            owner[i] = best;
            const int d = Distance2(pixels[i], centres[size_t(best)].mean);
            if (d > farthestDistance) {
                farthestDistance = d;
                farthest = int(i);
            }
        }
        bool moved = false;
        for (size_t c = 0; c < centres.size(); ++c) {
            FloatColour sum{{0.0f, 0.0f, 0.0f, 0.0f}};
            int count = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                if (owner[i] == int(c)) {
                    AddScaled(sum, ByteToFloat(pixels[i]), 1.0f);
                    ++count;
                }
            }
            // A centre left without pixels keeps its previous mean.
            centres[c].count = count;
            if (count > 0) {
                const ByteColour mean = FloatToByte(Scale(sum, 1.0f / float(count)));
                moved = moved || mean != centres[c].mean;
                centres[c].mean = mean;
            }
        }
        if (farthestDistance > 36 && centres.size() < 5) {
            centres.push_back({pixels[size_t(farthest)], 0});
            moved = true;
        }
        if (!moved) {
            break;
        }
    }
    // Largest clusters first; the sort is stable, so equal counts keep their order.
    std::stable_sort(centres.begin(), centres.end(),
                     [](const Centre& x, const Centre& y) { return x.count > y.count; });

    const int k = int(centres.size());
    int n = 0;
    // Pairs i < j are taken by ascending index sum, so the biggest clusters pair first; with 4
    // centres the order is (0,1), (0,2), (0,3), (1,2), (1,3), (2,3). Pass 0 makes the larger
    // cluster A and pass 1 swaps the two, stopping at kMaxRepresentations.
    for (int pass = 0; pass < 2 && n < kMaxRepresentations; ++pass) {
        for (int sum = 1; sum <= 2 * k - 3 && n < kMaxRepresentations; ++sum) {
            for (int i = 0; i < k && n < kMaxRepresentations; ++i) {
                const int j = sum - i;
                if (j <= i || j >= k) {
                    continue;
                }
                const int first = pass == 0 ? i : j;
                const int second = pass == 0 ? j : i;
                ByteColour a = ClusterForm(centres[size_t(first)].mean, false, params.variant);
                ByteColour b = ClusterForm(centres[size_t(second)].mean, true, params.variant);
                MakePairRepresentable(&a, &b, params.variant);
                entry.reps[n++] = MakeRep(a, b);
            }
        }
    }
    if (n == 0) {
        // One cluster only: its colour in both forms.
        ByteColour a = ClusterForm(centres[0].mean, false, params.variant);
        ByteColour b = ClusterForm(centres[0].mean, true, params.variant);
        MakePairRepresentable(&a, &b, params.variant);
        entry.reps[n++] = MakeRep(a, b);
    }
    entry.count = uint8_t(n);
    entry.singleColour = 0;
}

}  // namespace

// Builds each listed mode's starts from three sample lists: all window pixels with their weights,
// the punch-through list, and the block's own area at unit weight.
int SetUpStandardRepStarts(const float* weights, BlockRecord& record, const LevelParams& params,
                           const ByteColour* window) {
    int modes[8];
    const int count = ModeList(params, params.variant != 0, modes);
    const int n = params.windowWidth * params.windowHeight;

    std::vector<Sample> all(static_cast<size_t>(n));
    std::vector<Sample> punch;
    std::vector<Sample> own;
    // At 4 bpp without the variant, fully transparent pixels join the punch-through list with the
    // mean opaque alpha in place of 0. With the variant, pixels that are zero in all four channels
    // are left out.
    const bool realpha = params.bpp == 4 && !params.variant;
    const int meanAlpha = realpha ? MeanOpaqueAlpha(weights, window, n) : 0;
    const int ownLeft = params.bw / 2;
    const int ownTop = params.bh / 2;
    for (int k = 0; k < n; ++k) {
        const ByteColour p = window[k];
        all[size_t(k)] = {ByteToFloat(p), weights[k]};
        if (params.variant && p.c[0] == 0 && p.c[1] == 0 && p.c[2] == 0 && p.c[3] == 0) {
            // left out
        } else if (realpha && p.c[3] == 0) {
            ByteColour q = p;
            q.c[3] = uint8_t(meanAlpha);
            punch.push_back({ByteToFloat(q), weights[k]});
        } else {
            punch.push_back({ByteToFloat(p), weights[k]});
        }
        const int i = k % params.windowWidth;
        const int j = k / params.windowWidth;
        // The own area is a bw x bh rectangle with its corner at (bw / 2, bh / 2) in the window.
        if (i >= ownLeft && i < ownLeft + params.bw && j >= ownTop && j < ownTop + params.bh) {
            own.push_back({ByteToFloat(p), 1.0f});
        }
    }

    int standardIndex = -1;
    int hardIndex = -1;
    for (int e = 0; e < count; ++e) {
        const int mode = modes[e];
        ModeEntry& entry = record.entries[e];
        // An unexpected mode keeps count 0.
        entry.count = 0;
        switch (mode) {
            case 0:
            case 4:
            case 8: {
                const StatisticsSet& s0 = record.sets[kSetSmooth];
                const StatisticsSet& s3 = record.sets[kSetResidual];
                // Set 3 is emptied when every inner pixel is transparent: it holds no
                // pixel to start from (its extent sum would be -inf and always win).
                entry.set = !BoxEmpty(s3.box) && BoxExtentSum(s3.box) <= BoxExtentSum(s0.box)
                                ? kSetResidual
                                : kSetSmooth;
                // Four levels for these modes, two for the punch-through modes below.
                LineFit(record.sets[entry.set], all, 4, kStandardWeights, params.variant, entry);
                if (mode == 8) {
                    standardIndex = e;
                }
                break;
            }
            case 1:
            case 5:
                entry.set = kSetOpaque;
                LineFit(record.sets[entry.set], punch, 2, kPunchThroughWeights, params.variant,
                        entry);
                break;
            case 2:
            case 6:
            case 12:
                entry.set = kSetOwn;
                LineFit(record.sets[entry.set], own, 4, kStandardWeights, params.variant, entry);
                if (mode == 12) {
                    hardIndex = e;
                }
                break;
            case 3:
            case 7:
                entry.set = kSetSmooth;
                Cluster(record.sets[kSetSmooth], params, window, entry);
                break;
            case 9:
            case 10:
            case 11:
                // Modes 9 to 11 copy the whole entry of mode 8, and 13 to 15 that of mode 12, each
                // set up earlier in the list. The copied mode field is then overwritten below.
                entry = record.entries[standardIndex];
                break;
            case 13:
            case 14:
            case 15:
                entry = record.entries[hardIndex];
                break;
            default:
                std::fputs("Error: Unexpected mode in SetUpStandardRepStarts()!\n", stderr);
                break;
        }
        entry.mode = uint8_t(mode);
    }
    record.entryCount = count;

    if (params.bpp == 4) {
        // At 4 bpp a transparent block with the variant starts on the second listed mode. At 2 bpp
        // the start is always the four-neighbour mode, and any other depth exits.
        record.chosenMode = record.transparent && params.variant && count > 1 ? modes[1] : modes[0];
    } else if (params.bpp == 2) {
        record.chosenMode = kModeFourNeighbours;
    } else {
        std::fputs("Exiting - 1bpp not yet implemented (SetUpStandardRepStarts)!\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    return count;
}
