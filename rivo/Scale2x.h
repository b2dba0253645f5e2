// Resampling of float images by two: halving or doubling along the rows, the
// columns or both, in place, by lifting steps along each line.
//
// A line of n samples is split into its even samples, which stand for the half-size
// line, and its odd samples, the detail between them. Halving predicts each odd
// sample from its even neighbours, keeps the difference as detail, updates the even
// samples from the details and keeps the even samples. Doubling places the samples
// at the even positions with no detail and runs the steps backwards, which fills
// the odd positions with the prediction. A linear ramp therefore survives halving
// and doubling exactly wherever the steps do not reach an edge.
// Depends on ImageBuffers.h.
#pragma once

#include <cstdint>

#include "rivo/ImageBuffers.h"

// Flags of ScaleImage2x: the low byte is the type below.
constexpr int kScaleTypeMask = 0xFF;
constexpr int kScaleSkipHorizontal = 1 << 8;
constexpr int kScaleSkipVertical = 1 << 9;

enum ScaleType : int {
    // No lifting: halving keeps every other sample, doubling repeats each sample.
    SCALE_NEAREST = 0,
    // Two-tap steps: the prediction is the mean of the two even neighbours; the
    // update adds a quarter (1) or a half (2) of the two neighbouring details, or
    // nothing (3).
    SCALE_TWO_TAP = 1,
    SCALE_TWO_TAP_HALF_UPDATE = 2,
    SCALE_TWO_TAP_PREDICT_ONLY = 3,
    // Four-tap prediction (9 (a + b) - (c + d)) / 16 from the four nearest even
    // samples; the update adds a quarter of the two neighbouring details.
    SCALE_FOUR_TAP = 4,
    // No lifting in ScaleImage2x; ScaleImageBy uses LinearMinOrMax (halving only).
    SCALE_MIN_OR_MAX = 5,
};

// Halves (up = 0) or doubles (up != 0) the image along its rows (the horizontal
// pass) and then its columns, skipping a pass by its flag. Each line's ends are
// mirrored, or wrapped around when `wrap` is set. `rowMask`, when given, has one
// byte per row of the image: the horizontal pass leaves rows whose byte is 0 as
// they are. Halving needs an even side of at least 2, doubling room for twice the
// side in the image's capacity; otherwise the image is left alone and 0 returned.
// An unknown type writes "Invalid Interpolation type for 2x scale" to the standard
// error stream, leaves the image unchanged and returns 0.
int ScaleImage2x(FloatImage* image, int flags, int up, const uint8_t* rowMask, int wrap);

// Scales by `factor` (2, 4 or 8) in as many steps of two, as ScaleImage2x with the
// same flags; type 5 halves with LinearMinOrMax (first form). Any other factor, or
// a size a step would refuse, leaves the image unchanged and returns 0.
int ScaleImageBy(FloatImage* image, int factor, int flags, int up, int wrap);

// Halving step of a line of `count` samples of 4 floats: each even sample takes,
// channel by channel, the lower of itself and the odd sample after it; with
// `secondForm` channels 1 and 3 take the higher instead. Asked to double (up != 0)
// it writes "!! You can't use LinearMinOrMax to scale up!!!" to the standard error
// stream and returns 0 with the line unchanged.
int LinearMinOrMax(float* line, int count, int up, int secondForm);
