// The level search of the compressor's line fits.
#include "rivo/LevelSearch.h"

#include <algorithm>
#include <cmath>

namespace {

// The error is that of the endpoints the fit started from, scaled by inverseWeight. low and high
// are the refitted endpoints, ordered and clamped.
struct Fit {
    double error;
    float low;
    float high;
};

// Range sums of samples [begin, end).
struct Sums {
    double weight = 0.0;
    double projection = 0.0;
    double squares = 0.0;
};

// Subtracts the inclusive cumulative sums that PrepareLevelSamples stores. For example, cumulative
// weights 1, 3, 6 give 6 - 1 = 5 for the range [1, 3). Empty or reversed ranges give zeros.
Sums RangeSums(const std::vector<LevelSample>& samples, size_t begin, size_t end) {
    Sums s;
    if (end <= begin) {
        return s;
    }
    const LevelSample& last = samples[end - 1];
    s.weight = last.sumWeight;
    s.projection = last.sumProjection;
    s.squares = last.sumSquares;
    if (begin > 0) {
        const LevelSample& before = samples[begin - 1];
        s.weight -= before.sumWeight;
        s.projection -= before.sumProjection;
        s.squares -= before.sumSquares;
    }
    return s;
}

// Assigns every sample to its nearest level of (low, high), measures the error of
// that assignment and fits low and high to it.
Fit AssignAndFit(const std::vector<LevelSample>& samples, double inverseWeight,
                 const double* fractions, int levelCount, float lowest, float highest, float range,
                 float low, float high) {
    double level[4];
    for (int k = 0; k < levelCount; ++k) {
        level[k] = double(low) + (double(high) - double(low)) * fractions[k];
    }
    double error = 0.0;
    // Normal equations of p = a + s * f over the assignment.
    double w = 0.0, wf = 0.0, wff = 0.0, sp = 0.0, sfp = 0.0;
    size_t begin = 0;
    // The samples are sorted by projection, so each level takes the run below the midpoint to the
    // next level. For example, low 0 and high 8 with four levels give levels 0, 3, 5, 8 and
    // boundaries 1.5, 4, 6.5. A sample exactly on a boundary joins the higher level.
    for (int k = 0; k < levelCount; ++k) {
        size_t end = samples.size();
        if (k + 1 < levelCount) {
            const float boundary = float((level[k] + level[k + 1]) * 0.5);
            end = size_t(
                std::lower_bound(samples.begin() + begin, samples.end(), boundary,
                                 [](const LevelSample& s, float b) { return s.projection < b; }) -
                samples.begin());
        }
        const Sums s = RangeSums(samples, begin, end);
        // Expands the sum of w(p - L)^2 as squares - 2L*projection + L^2*weight, using the
        // weighted range sums.
        error += s.squares - 2.0 * level[k] * s.projection + level[k] * level[k] * s.weight;
        const double f = fractions[k];
        w += s.weight;
        wf += s.weight * f;
        wff += s.weight * f * f;
        sp += s.projection;
        sfp += s.projection * f;
        begin = end;
    }

    // These are the weighted least squares solutions for intercept and slope of p ≈ a + s f.
    const double numerator = w * sfp - wf * sp;
    const double denominator = w * wff - wf * wf;
    double slope;
    // The denominator is zero when all weight sits in one level or there is none.
    if (denominator <= 0.0) {
        slope = double(high) - double(low);  // one level only: keep the spread
    } else if (std::abs(numerator) > double(range) * denominator) {
        slope = numerator < 0.0 ? -double(range) : double(range);
    } else {
        slope = numerator / denominator;
    }
    const double intercept = w > 0.0 ? (sp - slope * wf) / w : double(low);
    float fitLow = float(intercept);
    float fitHigh = float(intercept + slope);
    // A negative slope gives reversed ends, so they are swapped.
    if (fitLow > fitHigh) {
        std::swap(fitLow, fitHigh);
    }
    fitLow = std::min(std::max(fitLow, lowest), highest);
    fitHigh = std::min(std::max(fitHigh, lowest), highest);
    return {error * inverseWeight, fitLow, fitHigh};
}

}  // namespace

// Must run before SearchLevels: the assignment's binary search needs this order and RangeSums
// needs these inclusive running sums. The stable sort keeps equal projections in their input
// order.
void PrepareLevelSamples(std::vector<LevelSample>& samples) {
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const LevelSample& a, const LevelSample& b) { return a.projection < b.projection; });
    double w = 0.0, wp = 0.0, wpp = 0.0;
    for (LevelSample& s : samples) {
        const double p = s.projection;
        w += s.weight;
        wp += s.weight * p;
        wpp += s.weight * p * p;
        s.sumWeight = w;
        s.sumProjection = wp;
        s.sumSquares = wpp;
    }
}

// With fewer than two samples or an empty range, returns 0 and leaves low and high untouched. Any
// levelCount other than 2 uses the four levels.
double SearchLevels(const std::vector<LevelSample>& samples, double inverseWeight, int levelCount,
                    float lowest, float highest, float range, float* low, float* high) {
    if (samples.size() < 2 || lowest == highest) {
        return 0.0;
    }
    static const double kTwo[2] = {0.0, 1.0};
    static const double kFour[4] = {0.0, 3.0 / 8.0, 5.0 / 8.0, 1.0};
    const double* fractions = levelCount == 2 ? kTwo : kFour;
    levelCount = levelCount == 2 ? 2 : 4;

    Fit current = AssignAndFit(samples, inverseWeight, fractions, levelCount, lowest, highest,
                               range, *low, *high);
    int failures = 0;
    for (int round = 0; round < 20; ++round) {
        // Stops once the fit reproduces its own inputs, a fixed point.
        if (current.low == *low && current.high == *high) {
            break;
        }
        const float previousLow = *low;
        const float previousHigh = *high;
        const double previousError = current.error;
        *low = current.low;
        *high = current.high;
        // AssignAndFit reports the error of the ends it was given, so current.error now belongs to
        // the adopted *low and *high. Four rounds in a row without improvement restore the ends of
        // the round before and return their error.
        current = AssignAndFit(samples, inverseWeight, fractions, levelCount, lowest, highest,
                               range, *low, *high);
        if (current.error < previousError) {
            failures = 0;
        } else if (++failures > 3) {
            *low = previousLow;
            *high = previousHigh;
            return previousError;
        }
    }
    return current.error;
}
