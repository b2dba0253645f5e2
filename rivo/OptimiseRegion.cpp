// OptimiseRegion and the pass settings.
#include "rivo/OptimiseRegion.h"

#include <algorithm>

#include "rivo/Quantise.h"
#include "rivo/Refine.h"

// Clamps effort into 0 to 4 before indexing, so an effort of -3 gives 2 passes and an effort of 9
// gives 32.
int PassCount(int effort) {
    static const int kPasses[5] = {2, 4, 8, 16, 32};
    return kPasses[std::min(std::max(effort, 0), 4)];
}

PassSettings MakePassSettings(int effort, int pass, int variant, int blocksAcross, int blocksDown) {
    effort = std::min(std::max(effort, 0), 4);
    // Pass 0 (and any negative pass) returns fixed settings and ends the recursion below: one
    // iteration, clamp on, region evaluation off, and `changed` set so that every block is
    // visited.
    if (pass <= 0) {
        return PassSettings{1, kMaxRepresentations, false, false, true, false, true};
    }
    static const int kIterations[5] = {3, 3, 4, 6, 8};
    PassSettings s{};
    s.iterations = kIterations[effort];
    s.keep = kMaxRepresentations;
    // The extended list needs a non-zero variant and a pass of 3 or more; at effort 0 (passes 0
    // and 1) it is never on.
    s.extendedList = variant && pass > 2;
    // The last pass is PassCount(effort) - 1, so at effort 1 pass 3 gets the extended list but no
    // neighbour trials.
    s.neighbourTrials =
        s.extendedList && pass != PassCount(effort) - 1 && blocksAcross > 1 && blocksDown > 1;
    s.clamp = pass < 4;
    s.regionEvaluation = pass < 4;
    // Recurses once per earlier pass down to pass 0, so the depth equals `pass`.
    const PassSettings previous =
        MakePassSettings(effort, pass - 1, variant, blocksAcross, blocksDown);
    // Only changes that can alter a result count: a list or trials turning on, the clamp turning
    // off, or region evaluation flipping. With effort 2 and variant 0, pass 1 is changed (region
    // evaluation turns on after pass 0), pass 2 is not, and pass 4 is (clamp off, region
    // evaluation off).
    s.changed = (s.extendedList && !previous.extendedList) ||
                (s.neighbourTrials && !previous.neighbourTrials) || (!s.clamp && previous.clamp) ||
                s.regionEvaluation != previous.regionEvaluation;
    return s;
}

// The window and blending buffers hold one entry for each pixel of the block window, windowWidth x
// windowHeight.
OptimiseScratch::OptimiseScratch(const LevelParams& params)
    : window(size_t(params.windowWidth) * params.windowHeight),
      blending(size_t(params.windowWidth) * params.windowHeight),
      plan(std::make_unique<EvaluationPlan>()) {}

void GatherRepresentations(const ModeEntry& entry, const StatisticsSet& set,
                           const LevelParams& params, std::vector<Representation>& out) {
    out.clear();
    for (int k = 0; k < entry.count; ++k) {
        out.push_back(entry.reps[k]);
    }
    // Single-iteration passes and empty entries refine only the stored representations;
    // perturbation needs entry.reps[0].
    if (params.pass.iterations == 1 || entry.count == 0) {
        return;
    }
    for (const auto& pair : kPerturbationPairs) {
        Representation perturbed;
        if (!PerturbRepresentation(entry.reps[0], perturbed, params.pass.clamp, set, params.variant,
                                   pair)) {
            continue;
        }
        // A perturbation is kept only if it differs from every stored and every already added
        // representation.
        bool fresh = true;
        for (const Representation& r : out) {
            fresh = fresh && RepresentationsDiffer(r, perturbed);
        }
        if (fresh) {
            out.push_back(perturbed);
        }
    }
}

namespace {

ModeEntry* FindEntry(BlockRecord& record, int mode) {
    for (int i = 0; i < record.entryCount; ++i) {
        if (record.entries[i].mode == mode) {
            return &record.entries[i];
        }
    }
    return nullptr;
}

}  // namespace

bool OptimiseRegion(int row, OptimiseScratch& scratch, const ByteImage& image,
                    const LevelParams& params, int col, int step, BlockRecords& records) {
    BlockRecord& record = records.At(row, col);
    CopyBlockWindow(image, params, row, col, scratch.window.data());
    int modes[8];
    const int modeCount = ModeList(params, params.pass.extendedList, modes);

    // Neighbours are tested only when the pass settings are unchanged; otherwise every block is
    // optimised.
    if (!params.pass.changed) {
        bool neighbourChanged = false;
        for (int dy = -1; dy <= 1 && !neighbourChanged; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) {
                    continue;
                }
                // Block indices wrap around the edges: with down = 8, row 0 and dy = -1 give (0 -
                // 1 + 8) % 8 = 7.
                const int r = (row + dy + records.down) % records.down;
                const int c = (col + dx + records.across) % records.across;
                // A neighbour whose lastChanged is at or after this block's last visit may have
                // moved this block's best result, so the block is redone.
                if (records.At(r, c).lastChanged >= record.lastVisited) {
                    neighbourChanged = true;
                    break;
                }
            }
        }
        if (!neighbourChanged) {
            return false;
        }
    }

    const RegionBuffers* regions = nullptr;
    // Region counts are made only for smooth blocks at 4 bpp in passes that evaluate by region;
    // otherwise `regions` stays null.
    if (record.smooth && params.pass.regionEvaluation && params.bpp == 4) {
        CountRegions(scratch.window.data(), params.windowWidth, params.windowHeight,
                     scratch.regions);
        regions = &scratch.regions;
    }

    const int previousMode = record.chosenMode;
    bool changed = false;
    int bestMode = -1;
    uint32_t bestError = 0;
    // With neighbour trials each mode is refined against 8 neighbourhood variants, else against
    // trial 0 alone.
    const int trials = params.pass.neighbourTrials ? 8 : 1;
    std::vector<Representation>& all = scratch.gathered;
    std::vector<Representation>& trialReps = scratch.trialReps;
    for (int m = 0; m < modeCount; ++m) {
        ModeEntry* entry = FindEntry(record, modes[m]);
        if (entry == nullptr || entry->count == 0) {
            continue;
        }
        const int mode = modes[m];
        // A single-colour entry gets one iteration, except the hard punch-through mode at 4 bpp,
        // which gets the pass's full count.
        const int iterations =
            entry->singleColour && !(params.bpp == 4 && mode == kModeHardPunchThrough)
                ? 1
                : params.pass.iterations;
        const StatisticsSet& set = record.sets[entry->set];
        // Refined representations of every trial of this mode collect here before one sort and
        // selection.
        all.clear();
        for (int trial = 0; trial < trials; ++trial) {
            Neighbourhood nb;
            GatherNeighbourhood(records, row, col, mode, trial, entry->reps[0], nb);
            if (params.channels == 1 || params.channels == 2) {
                // The neighbours as the one- or two-channel layout will hold them.
                for (int k = 0; k < 9; ++k) {
                    MakePairRepresentableInLayout(&nb.a[k], &nb.b[k], params.channels,
                                                  params.variant);
                }
            }
            // Blending and the evaluation plan depend on the trial's neighbourhood, so both are
            // rebuilt for each trial.
            CreateBlendingAndUpdateWeights(nb, scratch.blending.data(), mode, trial, params);
            scratch.plan->Prepare(scratch.blending.data(), scratch.window.data(), nb, params,
                                  regions);
            const RefineContext context{&params,
                                        scratch.window.data(),
                                        scratch.blending.data(),
                                        &nb,
                                        &set,
                                        IsPunchThroughMode(mode) ? 1 : 0,
                                        params.pass.clamp,
                                        regions,
                                        scratch.plan.get()};
            // The entry is not rewritten until all trials finish, so each trial starts from the
            // same stored representations.
            GatherRepresentations(*entry, set, params, trialReps);
            for (Representation& rep : trialReps) {
                RefineRepresentation(context, rep, iterations);
                rep.trial = trial;
                all.push_back(rep);
            }
        }
        SortRepresentations(all.data(), int(all.size()));
        // Copied before the loop below overwrites entry->reps in place.
        const Representation previousBest = entry->reps[0];
        int kept = 0;
        for (const Representation& rep : all) {
            // Each candidate is compared only with the last kept one, so a duplicate is dropped
            // only when it follows that one directly in the sorted order.
            if (kept == 0 || RepresentationsDiffer(rep, entry->reps[kept - 1])) {
                entry->reps[kept++] = rep;
                if (kept == params.pass.keep) {
                    break;
                }
            }
        }
        // kept is at most params.pass.keep, and zero only when `all` is empty.
        entry->count = uint8_t(kept);
        changed = changed || RepresentationsDiffer(previousBest, entry->reps[0]);
        // The strict comparison keeps the earlier mode of the list on equal errors.
        if (bestMode < 0 || entry->reps[0].error < bestError) {
            bestMode = mode;
            bestError = entry->reps[0].error;
        }
    }
    // When no mode had representations, the previous chosen mode stays.
    if (bestMode >= 0) {
        record.chosenMode = bestMode;
    }

    record.lastVisited = step;
    // lastChanged is what the neighbours' skip test reads; single-iteration passes always set it,
    // so the next pass visits all neighbours.
    if (record.chosenMode != previousMode || changed || params.pass.iterations == 1) {
        record.lastChanged = step;
    }
    return true;
}
