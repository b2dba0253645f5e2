// The compressor's one-dimensional level search: given weighted samples along a
// line (a colour axis), find the low and high ends whose 2 or 4 fixed levels
// (fractions 0 and 1, or 0, 3/8, 5/8 and 1 of the way from low to high) fit the
// samples with the least weighted squared error.
//
// Depends on: nothing (plain C++).
#pragma once

#include <vector>

// One sample, in a list sorted by projection, with the running sums of weight,
// weight x projection and weight x projection^2 up to and including it.
struct LevelSample {
    float projection;
    float weight;
    int pixel;
    double sumWeight;
    double sumProjection;
    double sumSquares;
};

// Sorts the samples by projection (ascending) and fills their running sums.
void PrepareLevelSamples(std::vector<LevelSample>& samples);

// Refines *low and *high (at most 20 rounds: assign each sample to its nearest
// level, fit low and high to the assignment by least squares, the fitted slope held
// to `range`, the ends ordered and clamped into [lowest, highest]) and returns the
// weighted squared error of the result times `inverseWeight`. With fewer than two
// samples or lowest equal to highest nothing changes and 0 is returned.
double SearchLevels(const std::vector<LevelSample>& samples, double inverseWeight, int levelCount,
                    float lowest, float highest, float range, float* low, float* high);
