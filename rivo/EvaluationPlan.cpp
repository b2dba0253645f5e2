// The prepared evaluation of a block's pairs.
#include "rivo/EvaluationPlan.h"

#include <emmintrin.h>

#include <cstring>

#include "rivo/Quantise.h"

namespace {

// Every field is an integer or an array of them, so all-zero bytes are the empty sums that each
// fixed total starts from.
void ClearSums(PlanSums& sums) {
    std::memset(&sums, 0, sizeof sums);
}

// Adds each level's count, weight and four residual channels and the three totals; Prepare uses it
// to build fixedAll_ from the inner and outer fixed sums.
void AddSums(PlanSums& to, const PlanSums& from) {
    for (int k = 0; k < 9; ++k) {
        to.count[k] += from.count[k];
        to.weight[k] += from.weight[k];
        for (int ch = 0; ch < 4; ++ch) {
            to.residual[k][ch] += from.residual[k][ch];
        }
    }
    to.innerError += from.innerError;
    to.outerError += from.outerError;
    to.importance += from.importance;
}

// One pixel the reference way: its candidates from the neighbourhood, its choice,
// and what AddPixel (Evaluate.cpp) adds for it.
void AddReferencePixel(PlanSums& sums, const BlendingRecord& r, ByteColour pixel,
                       const Neighbourhood& nb) {
    // Room for eight candidates; CandidateColours' result, `extra`, is passed on to
    // ChooseModulation as its last argument.
    ByteColour candidates[8];
    const bool extra = CandidateColours(r, candidates, nb);
    int error;
    int32_t residual[4];
    const int c = ChooseModulation(&error, pixel, candidates, residual, false, extra);
    // Importance is counted for every pixel before the early return, outer ones included; an outer
    // pixel adds only its error besides, and no level statistics.
    sums.importance += r.importance;
    if (r.outer) {
        sums.outerError += error;
        return;
    }
    // The chosen value c picks its fit level from the record, and that level, one of the nine rows
    // of PlanSums, receives the count, weight and residual.
    const int level = r.weight[c];
    sums.innerError += error;
    sums.count[level] += 1;
    sums.weight[level] += r.importanceWeighted;
    for (int ch = 0; ch < 4; ++ch) {
        // Each channel's residual is scaled by the pixel's importance, so a level's sum is an
        // importance-weighted residual.
        sums.residual[level][ch] += residual[ch] * r.importance;
    }
}

void WriteStats(const PlanSums& sums, EvaluationStats& stats) {
    for (int k = 0; k < 9; ++k) {
        stats.count[k] = sums.count[k];
        stats.weightSum[k] = double(sums.weight[k]);
        // Each residual row is four int32 values (16 bytes) in a 16-byte aligned array, so every
        // row loads aligned; the conversion takes two lanes at a time, and the unpack moves the
        // high pair down.
        const __m128i residual = _mm_load_si128(reinterpret_cast<const __m128i*>(sums.residual[k]));
        _mm_storeu_pd(&stats.residualSum[k][0], _mm_cvtepi32_pd(residual));
        _mm_storeu_pd(&stats.residualSum[k][2],
                      _mm_cvtepi32_pd(_mm_unpackhi_epi64(residual, residual)));
    }
    stats.innerError = sums.innerError;
    stats.outerError = sums.outerError;
    stats.totalImportance = sums.importance;
}

// Truncates to 16 bits and repeats the value in all four lanes: 5 gives 0x0005000500050005, and -1
// gives 0xFFFF in every lane.
uint64_t InEveryLane(int value) {
    return uint64_t(uint16_t(value)) * 0x0001000100010001ull;
}

// Appends one pixel at m.count and spreads its scalars into the lane forms the kernels read; the
// caller keeps count below kPlanSlots.
void AddToList(PlanPixels& m, const BlendingRecord& r, int k, ByteColour pixel, bool twoBpp) {
    const int j = m.count++;
    m.fixedA[j] = r.fixedA;
    m.fixedB[j] = r.fixedB;
    m.ownWeight[j] = InEveryLane(int(r.ownWeight64));
    m.pixel[j] = ToLanes(pixel);
    m.weight1[j] = InEveryLane(r.weight[1]);
    m.weight2[j] = InEveryLane(r.weight[2]);
    // Value 2's clear mask turns off the matching 16-bit lanes: clearMask[2] = 0b0101 clears
    // channels 0 and 2, leaving keep = 0xFFFF0000FFFF0000.
    uint64_t keep = ~uint64_t(0);
    for (int ch = 0; ch < 4; ++ch) {
        if ((r.clearMask[2] >> ch) & 1) {
            keep &= ~(uint64_t(0xFFFF) << (16 * ch));
        }
    }
    m.keep2[j] = keep;
    // Only a 2 bpp one-bit pixel gets the all-ones word that restricts it to values 0 and 3.
    m.direct[j] = twoBpp && r.kind2bpp == kKindOneBit ? ~uint64_t(0) : 0;
    m.index[j] = int16_t(k);
    std::memcpy(m.level[j], r.weight, sizeof m.level[j]);
    // A weight of 4 for value 1 marks the punch-through weights (4, 4); Prepare lets only these or
    // (3, 5) into the lists.
    m.punch[j] = r.weight[1] == 4 ? ~uint64_t(0) : 0;
    m.importanceLanes[j] = InEveryLane(r.importance);
    // The weighted importance goes in as its 32-bit pattern in the low half, with 1 in the high
    // half.
    m.weightAndOne[j] = uint32_t(r.importanceWeighted) | (uint64_t(1) << 32);
    m.importance[j] = r.importance;
    m.importanceWeighted[j] = r.importanceWeighted;
}

// Fills the list up to a multiple of `multiple` with copies of its last pixel
// (their results are not added; where written, they are written over the copied
// pixel's with the same values). Returns the padded count.
int PadList(PlanPixels& m, int multiple) {
    // The loop runs only while the size is not a multiple, so it never reads m.count - 1 of an
    // empty list, and m.count is left unchanged. With 5 pixels and multiple 4, slots 5 to 7
    // receive copies of pixel 4, and 8 is returned.
    int padded = m.count;
    while (padded % multiple != 0) {
        const int last = m.count - 1;
        m.fixedA[padded] = m.fixedA[last];
        m.fixedB[padded] = m.fixedB[last];
        m.ownWeight[padded] = m.ownWeight[last];
        m.pixel[padded] = m.pixel[last];
        m.weight1[padded] = m.weight1[last];
        m.weight2[padded] = m.weight2[last];
        m.keep2[padded] = m.keep2[last];
        m.direct[padded] = m.direct[last];
        m.punch[padded] = m.punch[last];
        m.importanceLanes[padded] = m.importanceLanes[last];
        m.weightAndOne[padded] = m.weightAndOne[last];
        m.index[padded] = m.index[last];
        std::memcpy(m.level[padded], m.level[last], sizeof m.level[padded]);
        m.importance[padded] = m.importance[last];
        m.importanceWeighted[padded] = m.importanceWeighted[last];
        ++padded;
    }
    return padded;
}

// Window positions of the pixels of one kind, inner and outer apart.
struct PixelList {
    // at[0] holds the inner positions and at[1] the outer ones; each side holds at most the
    // window's pixels, which Prepare keeps within kPlanMaxPixels.
    int16_t at[2][kPlanMaxPixels];
    int count[2] = {0, 0};
    void Add(int outer, int k) { at[outer][count[outer]++] = int16_t(k); }
};

// The list's pixels, the inner ones first and the outer ones from a vector of
// their own (a multiple of 4 pixels in, for every vector width).
void FillList(PlanPixels& m, const PixelList& list, const BlendingRecord* records,
              const ByteColour* window, bool twoBpp) {
    // A worked layout: 5 inner and 3 outer pixels give inner = 5, copies in slots 5 to 7,
    // outerBegin = 8, outer pixels in 8 to 10, count = 11, and a copy in slot 11. With no inner
    // pixels, the outer ones start at 0. At most 3 + 3 copies fit within the 8 spare slots.
    m.count = 0;
    for (int i = 0; i < list.count[0]; ++i) {
        AddToList(m, records[list.at[0][i]], list.at[0][i], window[list.at[0][i]], twoBpp);
    }
    m.inner = m.count;
    m.outerBegin = m.count > 0 ? PadList(m, 4) : 0;
    m.count = m.outerBegin;
    for (int i = 0; i < list.count[1]; ++i) {
        AddToList(m, records[list.at[1][i]], list.at[1][i], window[list.at[1][i]], twoBpp);
    }
    // The count stays unpadded; the trailing copies sit past m.count, where the vector kernels and
    // PrepareBetween's rounded slot count reach them.
    PadList(m, 4);
    // The copies count as the pixels they copy.
    m.directCount = 0;
    m.punchCount = 0;
    for (int j = 0; j < m.count; ++j) {
        m.directCount += m.direct[j] != 0;
        m.punchCount += m.punch[j] != 0;
    }
    // The importance sums cover real pixels only: [0, inner) and [outerBegin, count) leave out the
    // copies on both sides.
    m.innerImportance = 0;
    m.innerImportanceWeighted = 0;
    m.outerImportance = 0;
    for (int j = 0; j < m.inner; ++j) {
        m.innerImportance += m.importance[j];
        m.innerImportanceWeighted += m.importanceWeighted[j];
    }
    for (int j = m.outerBegin; j < m.count; ++j) {
        m.outerImportance += m.importance[j];
    }
}

}  // namespace

// Uses the kernels chosen once for this processor.
EvaluationPlan::EvaluationPlan() : EvaluationPlan(SelectedEvaluationKernels()) {}

EvaluationPlan::EvaluationPlan(const EvaluationKernels& kernels) : kernels_(kernels) {}

// Keeps pointers to the block's inputs for later Evaluate and Error calls, then picks a form. The
// reference form runs the pixel-by-pixel functions; the other forms precompute the fixed pixels
// and lay out the moving ones for the kernels.
void EvaluationPlan::Prepare(const BlendingRecord* records, const ByteColour* window,
                             Neighbourhood& nb, const LevelParams& params,
                             const RegionBuffers* regions) {
    records_ = records;
    window_ = window;
    nb_ = &nb;
    params_ = &params;
    regions_ = regions;
    // Slot and Compute compare against the generation, so bumping it makes every remembered pair
    // result stale, along with the reference form's cached fixed pixels.
    ++generation_;
    const bool channelLayout = params.channels == 1 || params.channels == 2;
    const int n = params.windowWidth * params.windowHeight;
    // One- and two-channel layouts, other bit depths and windows too large for the lists all go to
    // the reference form before any list is built.
    if (channelLayout || (params.bpp != 4 && params.bpp != 2) || n > kPlanMaxPixels) {
        form_ = Form::Reference;
        return;
    }
    // At 2 bpp the between form is taken whether or not regions are given; otherwise regions
    // select the region form.
    form_ = params.bpp == 2 ? Form::TwoBpp : regions != nullptr ? Form::Regions : Form::Pixels;
    const bool twoBpp = form_ == Form::TwoBpp;

    ClearSums(fixedInner_);
    ClearSums(fixedOuter_);
    paletteCount_ = 0;
    PixelList moving;
    PixelList fixed;
    PixelList between;
    for (int k = 0; k < n; ++k) {
        const BlendingRecord& r = records[k];
        const int outer = r.outer != 0;
        // Reset for every position, so a position from the previous block is never taken as in a
        // region or as having a level; -1 stays wherever no fixed pixel chooses.
        inRegions_[k] = 0;
        fixedWeights_[k] = -1;
        // At 2 bpp, a pixel that is neither stored nor one-bit lies between stored ones and takes
        // its level from its neighbours' average in the between kernel.
        if (twoBpp && r.kind2bpp != kKindStored && r.kind2bpp != kKindOneBit) {
            between.Add(outer, k);
            continue;
        }
        // Pixels whose candidates do not depend on the block's own pair are evaluated once here
        // instead of for every pair.
        const bool moves = CandidatesMoveWithOwnPair(r, nb);
        // Palette pixels never enter the kernel lists: AddPalettePixels replays the moving ones
        // for each pair, and the fixed ones go into the fixed sums now.
        if (r.palette) {
            // Hard palettes choose one by one, also within regions.
            if (moves) {
                palette_[paletteCount_++] = int16_t(k);
            } else {
                AddReferencePixel(outer ? fixedOuter_ : fixedInner_, r, window[k], nb);
            }
            continue;
        }
        // Values 0 and 3 show the mixes themselves, values 1 and 2 blends by the
        // standard or the punch-through weights; only value 2 clears channels.
        const bool blends =
            (r.weight[1] == 3 && r.weight[2] == 5) || (r.weight[1] == 4 && r.weight[2] == 4);
        // Every kernel-handled pixel must meet all these conditions; a single exception sends the
        // whole block to the reference form, which leaves the partly built lists and sums unused.
        const bool standardForm = r.candidateCount == 4 && r.extraKind == 0 && r.weight[0] == 0 &&
                                  r.weight[3] == 8 && blends && r.clearMask[0] == 0 &&
                                  r.clearMask[1] == 0 && r.clearMask[3] == 0 && r.code[0] == 0 &&
                                  r.code[1] == 0 && r.code[2] == 0 && r.code[3] == 0;
        if (!standardForm) {
            form_ = Form::Reference;
            return;
        }
        inRegions_[k] = form_ == Form::Regions;
        (moves ? moving : fixed).Add(outer, k);
    }

    FillList(moving_, moving, records, window, twoBpp);
    // The pixels no colour of the block reaches are chosen (or measured) now, with
    // any own pair: their candidates do not depend on it.
    FillList(fixed_, fixed, records, window, twoBpp);
    // The region form measures the fixed pixels rather than choosing them. Their error and
    // candidate rows stay at their window positions in errors_ and candidates_, beside the rows
    // Compute measures for the moving pixels, and each region chooses over both.
    if (form_ == Form::Regions) {
        kernels_.measure(fixed_, 0, fixed_.count, 0, 0, errors_, candidates_);
        if (!PrepareRegions()) {
            form_ = Form::Reference;
        }
        fixedAll_ = fixedInner_;
        AddSums(fixedAll_, fixedOuter_);
        return;
    }
    // Both calls add into the fixed sums and write each fixed pixel's chosen level into
    // fixedWeights_, which the 2 bpp form copies as every pair's starting weights.
    kernels_.choose(fixed_, false, 0, 0, true, fixedInner_, fixedWeights_);
    kernels_.choose(fixed_, true, 0, 0, true, fixedOuter_, fixedWeights_);
    fixedAll_ = fixedInner_;
    AddSums(fixedAll_, fixedOuter_);
    if (twoBpp) {
        FillList(between_, between, records, window, true);
        PrepareBetween();
    }
}

// For each slot of between_, finds up to four stored or one-bit neighbours: horizontal ones unless
// the pixel is of the vertical kind, and vertical ones unless it is of the horizontal kind. A
// horizontal-kind pixel at x = 0 can have only the neighbour at x + 1.
void EvaluationPlan::PrepareBetween() {
    const int ww = params_->windowWidth;
    const int wh = params_->windowHeight;
    // The copies that fill the last vectors too: the kernel reads them.
    const int slots = (between_.count + 3) / 4 * 4;
    for (int i = 0; i < slots; ++i) {
        const int k = between_.index[i];
        int8_t& count = neighbourCount_[i];
        count = 0;
        const int x = k % ww;
        const int y = k / ww;
        // Neighbours outside the window are skipped, so edge pixels have fewer than four.
        auto take = [&](int nx, int ny) {
            if (nx < 0 || ny < 0 || nx >= ww || ny >= wh) {
                return;
            }
            const int kind = records_[ny * ww + nx].kind2bpp;
            if (kind == kKindStored || kind == kKindOneBit) {
                neighbours_[i][count++] = int16_t(ny * ww + nx);
            }
        };
        if (records_[k].kind2bpp != kKindVertical) {
            take(x - 1, y);
            take(x + 1, y);
        }
        if (records_[k].kind2bpp != kKindHorizontal) {
            take(x, y - 1);
            take(x, y + 1);
        }
        // Unused entries name kNoNeighbour, whose weight Compute sets to 0.
        for (int n = count; n < 4; ++n) {
            neighbours_[i][n] = kNoNeighbour;
        }
    }
}

// Lays out each region's pixels as four contiguous runs in regionPixels_ and its parallel arrays,
// in the region's order. Returns false when a run's pixels do not share one level table, which
// sends the block to the reference form.
bool EvaluationPlan::PrepareRegions() {
    const RegionBuffers& regions = *regions_;
    regionCount_ = regions.count;
    int at = 0;
    for (int region = 0; region < regions.count; ++region) {
        const int begin = regions.start[size_t(region)];
        const int end = regions.start[size_t(region) + 1];
        // Bit 0 of the list index is punch-through and bit 1 is outer, so EvaluateRegions pairs
        // inner list g with outer list g + 2.
        for (int list = 0; list < 4; ++list) {
            RegionList& l = regionLists_[region][list];
            l.begin = int16_t(at);
            l.importance = 0;
            l.importanceWeighted = 0;
            bool first = true;
            for (int o = begin; o < end; ++o) {
                const int k = regions.order[size_t(o)];
                const BlendingRecord& r = records_[k];
                // Each region's order is scanned once per list, and only the pixels marked in
                // Prepare are taken.
                if (!inRegions_[k] || r.punchThrough != (list & 1) || r.outer != (list >> 1)) {
                    continue;
                }
                // One list shares one table of levels (standard or punch-through).
                if (first) {
                    std::memcpy(l.level, r.weight, sizeof l.level);
                    first = false;
                } else if (std::memcmp(l.level, r.weight, sizeof l.level) != 0) {
                    return false;
                }
                regionPixels_[at] = int16_t(k);
                regionLanes_[at] = ToLanes(window_[k]);
                regionImportance_[at] = InEveryLane(r.importance);
                l.importance += r.importance;
                l.importanceWeighted += r.importanceWeighted;
                ++at;
            }
            // An empty list has end == begin; its level table stays unset and is read only for
            // lists that have pixels.
            l.end = int16_t(at);
        }
    }
    return true;
}

// A direct-mapped cache: the pair is packed into a 64-bit key, withOuter is mixed into the hash,
// and the product's top five bits, reduced modulo kRemembered, pick one slot. A pair that lands on
// an occupied slot replaces the pair already there.
EvaluationPlan::Remembered& EvaluationPlan::Slot(ByteColour a, ByteColour b, bool withOuter) {
    const uint64_t key = uint64_t(PackByteColour(a)) | (uint64_t(PackByteColour(b)) << 32);
    const uint64_t hash = (key ^ (withOuter ? 0x9E3779B97F4A7C15ull : 0)) * 0xD6E8FEB86659FD93ull;
    Remembered& slot = remembered_[(hash >> 59) % kRemembered];
    // A mismatch in generation, key or withOuter resets the slot to "nothing known": no
    // statistics, and a total of -1, which Error reads as not yet computed.
    if (slot.generation != generation_ || slot.key != key || slot.withOuter != withOuter) {
        slot.key = key;
        slot.generation = generation_;
        slot.withOuter = withOuter;
        slot.hasStats = false;
        slot.total = -1;
    }
    return slot;
}

// Reuses a slot only when it kept full statistics; a slot holding just an error from Error is
// recomputed with statistics and overwritten.
int64_t EvaluationPlan::Evaluate(ByteColour a, ByteColour b, bool withOuter,
                                 EvaluationStats& stats) {
    Remembered& slot = Slot(a, b, withOuter);
    if (slot.hasStats) {
        stats = slot.stats;
        return slot.total;
    }
    Compute(a, b, withOuter, true, stats);
    slot.hasStats = true;
    slot.total = stats.innerError + stats.outerError;
    slot.stats = stats;
    return slot.total;
}

// Any remembered total serves. On a miss, Compute reports whether its stats are full, so a later
// Evaluate of the same pair can reuse them.
int64_t EvaluationPlan::Error(ByteColour a, ByteColour b, bool withOuter) {
    Remembered& slot = Slot(a, b, withOuter);
    if (slot.total >= 0) {
        return slot.total;
    }
    slot.hasStats = Compute(a, b, withOuter, false, slot.stats);
    slot.total = slot.stats.innerError + slot.stats.outerError;
    return slot.total;
}

// Fills stats for one own pair and returns whether they hold full statistics or only the two
// errors.
bool EvaluationPlan::Compute(ByteColour a, ByteColour b, bool withOuter, bool statistics,
                             EvaluationStats& stats) {
    if (form_ == Form::Reference) {
        // The reference form first makes the pair representable in the layout, then sets it as the
        // neighbourhood's own pair.
        if (params_->channels == 1 || params_->channels == 2) {
            MakePairRepresentableInLayout(&a, &b, params_->channels, params_->variant);
        }
        SetOwnPair(*nb_, a, b);
        ClearEvaluation(stats);
        // The reference form's fixed pixels are chosen once per generation and reused for every
        // pair.
        if (params_->bpp == 2 || regions_ == nullptr) {
            if (fixedPixelsGeneration_ != generation_) {
                ChooseFixedPixels(records_, window_, *nb_, *params_, fixedPixels_);
                fixedPixelsGeneration_ = generation_;
            }
            EvaluateRepresentationAround(records_, window_, *nb_, *params_, withOuter, fixedPixels_,
                                         stats);
        } else {
            EvaluateRepresentationByRegion(records_, window_, *nb_, *params_, withOuter, *regions_,
                                           stats);
        }
        return true;
    }

    // The own pair in the kernels' 16-bit lanes, masked with kMixPrecisionMask before the kernels
    // blend it.
    const uint64_t ownA = ToLanes(a) & kMixPrecisionMask;
    const uint64_t ownB = ToLanes(b) & kMixPrecisionMask;
    // Starts from the fixed pixels' sums, with the outer ones only when asked; the moving and
    // palette pixels are added on top.
    PlanSums sums = withOuter ? fixedAll_ : fixedInner_;
    AddPalettePixels(a, b, withOuter, sums);
    const PlanPixels& m = moving_;
    // The error-only path writes just the two summed errors and leaves stats' other fields as they
    // were; returning false tells Error that no statistics were kept.
    if (form_ == Form::Pixels && !statistics) {
        stats.innerError = sums.innerError + kernels_.error(m, false, ownA, ownB);
        stats.outerError = sums.outerError + (withOuter ? kernels_.error(m, true, ownA, ownB) : 0);
        return false;
    }
    switch (form_) {
        case Form::Pixels:
            // Inner pixels add full statistics; outer ones add only error and importance, as
            // AddReferencePixel does for an outer pixel.
            kernels_.choose(m, false, ownA, ownB, true, sums, nullptr);
            if (withOuter) {
                // The outer ring adds its errors alone.
                sums.outerError += kernels_.error(m, true, ownA, ownB);
                sums.importance += m.outerImportance;
            }
            break;
        case Form::Regions:
            // Measures the moving inner pixels, or all of them when the outer ring is included;
            // their rows land at their window positions, beside the fixed rows measured in
            // Prepare.
            kernels_.measure(m, 0, withOuter ? m.count : m.inner, ownA, ownB, errors_, candidates_);
            EvaluateRegions(withOuter, statistics, sums);
            break;
        case Form::TwoBpp:
            // Every stored pixel chooses, the outer ones for their neighbours'
            // averages; then the pixels between take those averages.
            std::memcpy(weights_, fixedWeights_, sizeof fixedWeights_);
            // The weights are copied again for every pair because choose overwrites the moving
            // pixels' levels; padding neighbour entries then read a weight of 0.
            weights_[kNoNeighbour] = 0;
            kernels_.choose(m, false, ownA, ownB, true, sums, weights_);
            // Outer stored pixels always choose, so their levels reach the inner between pixels,
            // but they add to the sums only when withOuter is set.
            kernels_.choose(m, true, ownA, ownB, withOuter, sums, weights_);
            kernels_.between(between_, neighbourCount_, neighbours_, weights_, 0, between_.inner,
                             ownA, ownB, false, sums);
            if (withOuter) {
                kernels_.between(between_, neighbourCount_, neighbours_, weights_,
                                 between_.outerBegin, between_.count, ownA, ownB, true, sums);
            }
            break;
        case Form::Reference:
            break;
    }
    WriteStats(sums, stats);
    // The 2 bpp form always fills the statistics, so it reports them as full even when called from
    // Error.
    return statistics || form_ == Form::TwoBpp;
}

// Replays each moving palette pixel the reference way for this pair, after setting the pair as the
// neighbourhood's own.
void EvaluationPlan::AddPalettePixels(ByteColour a, ByteColour b, bool withOuter, PlanSums& sums) {
    if (paletteCount_ == 0) {
        return;
    }
    SetOwnPair(*nb_, a, b);
    for (int i = 0; i < paletteCount_; ++i) {
        const int k = palette_[i];
        if (records_[k].outer && !withOuter) {
            continue;
        }
        AddReferencePixel(sums, records_[k], window_[k], *nb_);
    }
}

// For each region, sums every value's measured errors per list, and ChooseRegionValues picks one
// value per punch-through group from the inner errors plus, when asked, the outer ones. That
// value's errors are then added to the sums, with its residuals when statistics are wanted.
void EvaluationPlan::EvaluateRegions(bool withOuter, bool statistics, PlanSums& sums) {
    const int lists = withOuter ? 4 : 2;
    for (int region = 0; region < regionCount_; ++region) {
        const RegionList* l = regionLists_[region];
        // Each list's summed errors of the four values.
        alignas(16) int32_t summed[4][4];
        // Without the outer ring only lists 0 and 1 are summed, and rows 2 and 3 of summed are
        // never read.
        for (int list = 0; list < lists; ++list) {
            __m128i sum = _mm_setzero_si128();
            for (int i = l[list].begin; i < l[list].end; ++i) {
                sum = _mm_add_epi32(
                    sum,
                    _mm_load_si128(reinterpret_cast<const __m128i*>(errors_[regionPixels_[i]])));
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(summed[list]), sum);
        }
        // [punch-through group][value], the outer ring's pixels with it when asked.
        int64_t errors[2][4];
        bool present[2];
        for (int g = 0; g < 2; ++g) {
            present[g] = l[g].end > l[g].begin || (withOuter && l[g + 2].end > l[g + 2].begin);
            for (int v = 0; v < 4; ++v) {
                errors[g][v] = int64_t(summed[g][v]) + (withOuter ? summed[g + 2][v] : 0);
            }
        }
        int value[2];
        ChooseRegionValues(errors, present, value);
        for (int g = 0; g < 2; ++g) {
            const int v = value[g];
            const RegionList& inner = l[g];
            // Empty lists add nothing, so a group with no inner pixels skips its importance, error
            // and statistics.
            if (inner.end > inner.begin) {
                sums.importance += inner.importance;
                sums.innerError += summed[g][v];
            }
            if (statistics && inner.end > inner.begin) {
                const int level = inner.level[v];
                __m128i residual = _mm_setzero_si128();
                for (int i = inner.begin; i < inner.end; ++i) {
                    // Each channel's residual is the pixel lane minus the chosen value's candidate
                    // lane, in 16 bits, with only the low four lanes loaded.
                    const __m128i d = _mm_sub_epi16(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&regionLanes_[i])),
                        _mm_loadl_epi64(
                            reinterpret_cast<const __m128i*>(&candidates_[regionPixels_[i]][v])));
                    const __m128i importance =
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&regionImportance_[i]));
                    // The signed 16-bit products are rebuilt as 32-bit values from their low and
                    // high halves, one lane per channel, and accumulated.
                    residual =
                        _mm_add_epi32(residual, _mm_unpacklo_epi16(_mm_mullo_epi16(d, importance),
                                                                   _mm_mulhi_epi16(d, importance)));
                }
                __m128i* to = reinterpret_cast<__m128i*>(sums.residual[level]);
                _mm_store_si128(to, _mm_add_epi32(_mm_load_si128(to), residual));
                // Count and weight come from the list's totals, since every pixel of a list shares
                // one level table.
                sums.count[level] += inner.end - inner.begin;
                sums.weight[level] += inner.importanceWeighted;
            }
            const RegionList& outer = l[g + 2];
            // The outer ring adds its chosen value's error and its importance only, with no level
            // statistics.
            if (withOuter && outer.end > outer.begin) {
                sums.importance += outer.importance;
                sums.outerError += summed[g + 2][v];
            }
        }
    }
}
