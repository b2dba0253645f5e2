// The inner loops of a prepared evaluation (EvaluationPlan.h): the candidates and
// choices of many window pixels at once, in the decoder's 16-bit lanes, two pixels
// to a 128-bit vector, or four to a 256-bit one where the processor has AVX2. Both
// forms compute the same integers; which one runs is chosen once per process.
//
// Depends on: nothing (plain C++ and the processor's vector instructions).
#pragma once

#include <cstdint>

// Window pixels of the 4 and 2 bpp block windows (9 x 9 and 17 x 9).
constexpr int kPlanMaxPixels = 17 * 9;
// Room for the copies that fill the last vector of a list, and a section's start.
constexpr int kPlanSlots = kPlanMaxPixels + 8;

// Integer sums of an evaluation's statistics (every term is an integer, so their
// order does not matter).
struct PlanSums {
    alignas(16) int32_t residual[9][4];
    int32_t count[9];
    int32_t weight[9];
    int64_t innerError;
    int64_t outerError;
    int64_t importance;
};

// Pixels of a window, one 64-bit word (four 16-bit lanes, channels 0 to 3) each,
// listed so that consecutive pixels share a vector; inner ones first, then the
// outer ones from a vector of their own. The candidates of value v are the mixes
// of colours A and B blended by the pixel's weights; value 2 may clear channels.
struct PlanPixels {
    alignas(32) uint64_t fixedA[kPlanSlots];  // the neighbours' share of the mixes
    alignas(32) uint64_t fixedB[kPlanSlots];
    alignas(32) uint64_t ownWeight[kPlanSlots];  // the block's share, in 64ths
    alignas(32) uint64_t pixel[kPlanSlots];
    alignas(32) uint64_t weight1[kPlanSlots];  // the weights of values 1 and 2
    alignas(32) uint64_t weight2[kPlanSlots];
    alignas(32) uint64_t keep2[kPlanSlots];            // channels value 2 keeps
    alignas(32) uint64_t direct[kPlanSlots];           // all ones: chooses 0 or 3 only
    alignas(32) uint64_t punch[kPlanSlots];            // all ones: punch-through weights
    alignas(32) uint64_t importanceLanes[kPlanSlots];  // the importance in each lane
    // The importance times the neighbour weight in the low 32 bits, 1 in the high.
    alignas(32) uint64_t weightAndOne[kPlanSlots];
    int16_t index[kPlanSlots];     // window position
    uint8_t level[kPlanSlots][4];  // fit level of each value
    int32_t importance[kPlanSlots];
    int32_t importanceWeighted[kPlanSlots];
    int inner = 0;       // the inner pixels are [0, inner),
    int outerBegin = 0;  // the outer ones [outerBegin, count); copies fill the gaps
    int count = 0;
    int directCount = 0;  // of [0, count)
    int punchCount = 0;   // of [0, count)
    // Summed over the inner pixels, and over the outer ones.
    int32_t innerImportance = 0;
    int32_t innerImportanceWeighted = 0;
    int32_t outerImportance = 0;
};

struct EvaluationKernels {
    // Chooses for the inner (or the outer) pixels as ChooseModulation does and,
    // when `add`, adds them as AddPixel does; every pixel has the standard or the
    // punch-through weights. `chosenWeights`, when given, receives each pixel's
    // level at its window position.
    void (*choose)(const PlanPixels& pixels, bool outer, uint64_t ownA, uint64_t ownB, bool add,
                   PlanSums& sums, int8_t* chosenWeights);
    // The summed error of the inner (or the outer) pixels as `choose` chooses for
    // them, without the statistics.
    int64_t (*error)(const PlanPixels& pixels, bool outer, uint64_t ownA, uint64_t ownB);
    // Writes the error and the candidate of every value of pixels [begin, end) at
    // their window positions.
    void (*measure)(const PlanPixels& pixels, int begin, int end, uint64_t ownA, uint64_t ownB,
                    int32_t (*errors)[4], uint64_t (*candidates)[4]);
    // Pixels [begin, end) of one section of the pixels between stored ones at 2
    // bpp: each shows colour A blended with colour B by the rounded average of the
    // weights of its neighbours (`neighbourCount` of them; `neighbours` are window
    // positions into `weights`, four for every pixel, the ones past the count
    // naming a weight of 0); added as AddPixel does.
    void (*between)(const PlanPixels& pixels, const int8_t* neighbourCount,
                    const int16_t (*neighbours)[4], const int8_t* weights, int begin, int end,
                    uint64_t ownA, uint64_t ownB, bool outer, PlanSums& sums);
};

// The kernels of this processor (AVX2 where it has it).
const EvaluationKernels& SelectedEvaluationKernels();
// Both forms, for the test that compares them.
const EvaluationKernels& BaselineEvaluationKernels();
const EvaluationKernels* WideEvaluationKernels();  // null without AVX2
