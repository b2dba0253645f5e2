// The evaluation of many colour pairs of one block in one mode and neighbourhood,
// prepared once. A refinement evaluates a dozen pairs a few times each against the
// same window, blending records and neighbours; only the block's own pair changes.
// The plan sorts the window's pixels once: those no colour of the block reaches
// (their candidates come from the neighbours alone) are chosen when the plan is
// made, and the neighbours' share of every other pixel's mixes is kept, so that a
// pair costs only the pixels it moves, several at a time in the decoder's 16-bit
// lanes (EvaluationKernels.h). A pair evaluated again in the same plan is answered
// from a small cache.
//
// Its results equal those of EvaluateRepresentation, EvaluateRepresentation2bpp and
// EvaluateRepresentationByRegion (Evaluate.h) for the same pair, bit for bit: the
// candidate colours and the choices use the same integer arithmetic, and the
// statistics, sums of integers, are summed as integers before they become the
// doubles the endpoint fit reads. The one- and two-channel layouts, and any window
// of another form, are evaluated by those routines themselves, but for the region
// by region form with the pixels that no colour of the block reaches chosen once.
//
// Depends on: Blending.h, Evaluate.h, EvaluationKernels.h, Regions.h.
#pragma once

#include <cstdint>

#include "rivo/Blending.h"
#include "rivo/Evaluate.h"
#include "rivo/EvaluationKernels.h"
#include "rivo/Regions.h"

class EvaluationPlan {
public:
    // With the kernels of this processor, or with `kernels`.
    EvaluationPlan();
    explicit EvaluationPlan(const EvaluationKernels& kernels);

    // Prepares the evaluation of the block's pairs against `window` (rows first) with
    // the blending records made for `nb` (CreateBlendingAndUpdateWeights), region by
    // region when `regions` is given (4 bpp). Keeps the pointers: the records, the
    // window, the neighbourhood and the regions must outlive the plan's use, and
    // only the block's own pair in `nb` may change meanwhile (the plan sets it).
    void Prepare(const BlendingRecord* records, const ByteColour* window, Neighbourhood& nb,
                 const LevelParams& params, const RegionBuffers* regions);

    // The statistics of the pair as EvaluatePair gives them (the outer ring too with
    // `withOuter`); returns the inner plus the outer error.
    int64_t Evaluate(ByteColour a, ByteColour b, bool withOuter, EvaluationStats& stats);
    // What Evaluate returns, for a caller that reads no statistics: the pixels'
    // choices without the sums by level.
    int64_t Error(ByteColour a, ByteColour b, bool withOuter);

private:
    enum class Form { Reference, Pixels, Regions, TwoBpp };

    struct Remembered;
    // The cache slot of the pair, emptied when it held another.
    Remembered& Slot(ByteColour a, ByteColour b, bool withOuter);
    // Without `statistics`, only the errors of `stats` are certain; returns whether
    // the rest is too.
    bool Compute(ByteColour a, ByteColour b, bool withOuter, bool statistics,
                 EvaluationStats& stats);
    void AddPalettePixels(ByteColour a, ByteColour b, bool withOuter, PlanSums& sums);
    void PrepareBetween();
    bool PrepareRegions();
    void EvaluateRegions(bool withOuter, bool statistics, PlanSums& sums);

    const EvaluationKernels& kernels_;
    Form form_ = Form::Reference;
    const BlendingRecord* records_ = nullptr;
    const ByteColour* window_ = nullptr;
    Neighbourhood* nb_ = nullptr;
    const LevelParams* params_ = nullptr;
    const RegionBuffers* regions_ = nullptr;

    // The pixels whose candidates the block's own pair moves, and the others.
    PlanPixels moving_;
    PlanPixels fixed_;
    // Pixels of the hard palettes that show the block's own colours, evaluated one
    // by one as the reference does.
    int16_t palette_[kPlanMaxPixels];
    int paletteCount_ = 0;
    // What the pixels no colour of the block reaches add, inner and outer.
    PlanSums fixedInner_;
    PlanSums fixedOuter_;
    PlanSums fixedAll_;  // both

    // Regions: every pixel's error and candidate for each value (window order).
    alignas(16) int32_t errors_[kPlanMaxPixels][4];
    uint64_t candidates_[kPlanMaxPixels][4];
    uint8_t inRegions_[kPlanMaxPixels];  // chooses with its region
    // The pixels that choose with their regions, region by region, each region's in
    // four lists: ordinary inner, punched-through inner, ordinary outer,
    // punched-through outer pixels; a list's pixels in the order they joined.
    struct RegionList {
        int16_t begin;
        int16_t end;
        int32_t importance;          // summed over the list
        int32_t importanceWeighted;  // summed over the list
        uint8_t level[4];            // the fit level of each value
    };
    RegionList regionLists_[kPlanMaxPixels][4];
    int16_t regionPixels_[kPlanMaxPixels];                   // window positions
    alignas(16) uint64_t regionLanes_[kPlanMaxPixels];       // their colours
    alignas(16) uint64_t regionImportance_[kPlanMaxPixels];  // in each lane
    int regionCount_ = 0;

    // 2 bpp: the weights the stored pixels no colour reaches choose, -1 elsewhere;
    // the pixels between stored ones, and the stored neighbours they average.
    int8_t fixedWeights_[kPlanMaxPixels];
    static constexpr int kNoNeighbour = kPlanMaxPixels;  // a weight of 0
    int8_t weights_[kPlanMaxPixels + 1];
    PlanPixels between_;
    int8_t neighbourCount_[kPlanSlots];
    int16_t neighbours_[kPlanSlots][4];

    // The reference form but region by region (the one- and two-channel layouts):
    // the pixels no colour of the block reaches, chosen at the plan's first pair.
    FixedPixels fixedPixels_;
    uint64_t fixedPixelsGeneration_ = 0;

    // Pairs evaluated in this plan: the pair, the outer flag, the total and the
    // statistics, when they were computed.
    struct Remembered {
        uint64_t key;
        uint64_t generation;
        bool withOuter;
        bool hasStats;
        int64_t total;  // -1 until computed
        EvaluationStats stats;
    };
    static constexpr int kRemembered = 32;
    Remembered remembered_[kRemembered] = {};
    uint64_t generation_ = 0;  // plans prepared so far
};
