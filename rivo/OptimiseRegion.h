// Region optimisation of the PVRTC compressor: one block's representations improved
// while its eight neighbours stay fixed, mode by mode, and the block's mode chosen;
// and the settings of the optimisation passes that the sweeps over a level run.
//
// Depends on: Blending.h, CompressorTypes.h, EvaluationPlan.h, Refine.h, Regions.h.
#pragma once

#include <memory>
#include <vector>

#include "rivo/Blending.h"
#include "rivo/CompressorTypes.h"
#include "rivo/EvaluationPlan.h"
#include "rivo/Regions.h"

// Passes of an effort level (0 to 4): 2, 4, 8, 16 or 32.
int PassCount(int effort);

// The settings of pass `pass` at an effort level: pass 0 makes one iteration with
// the clamp on and the region evaluation off; later passes make 3, 3, 4, 6 or 8
// iterations, add the variant's hard modes from pass 3, try neighbour modes with
// them (except in the last pass, and only with more than one block across and down),
// clamp and evaluate by region while the pass is below 4. `changed` is set in pass 0
// and when a setting changed from the previous pass in a way that can give a block a
// new result.
PassSettings MakePassSettings(int effort, int pass, int variant, int blocksAcross, int blocksDown);

// One thread's working memory for OptimiseRegion and block packing.
struct OptimiseScratch {
    std::vector<ByteColour> window;
    std::vector<BlendingRecord> blending;
    RegionBuffers regions;
    std::vector<Representation> gathered;
    std::vector<Representation> trialReps;
    std::unique_ptr<EvaluationPlan> plan;

    explicit OptimiseScratch(const LevelParams& params);
};

// Optimises block (row, col) at optimisation step `step` with the pass settings in
// `params`; returns false when the block was skipped because neither the settings
// nor any of its eight neighbours changed since its last visit. Writes only the
// block's own record.
bool OptimiseRegion(int row, OptimiseScratch& scratch, const ByteImage& image,
                    const LevelParams& params, int col, int step, BlockRecords& records);

// The representations a mode entry gathers in one trial before refinement: its
// stored ones, then (unless the pass makes a single iteration) each perturbation of
// the first that differs from it and from every one gathered before.
void GatherRepresentations(const ModeEntry& entry, const StatisticsSet& set,
                           const LevelParams& params, std::vector<Representation>& out);
