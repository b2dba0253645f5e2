// Resampling of float images by two through lifting steps.
#include "rivo/Scale2x.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Either message is printed to the standard error stream just before the call that prints it
// returns 0 with the image unchanged.
const char kInvalidType[] = "Invalid Interpolation type for 2x scale\n";
const char kMinOrMaxUp[] = "!! You can't use LinearMinOrMax to scale up!!!\n";

// Up to four image lines side by side: sample i holds `width` floats, four channels
// of each line. Positions beyond the ends are mirrored about the end samples or
// wrapped around; either keeps the parity of an even-length line.
struct Line {
    // Holds `count` samples stored back to back, each `width` floats long, so sample i starts at
    // data + i * width.
    float* data;
    int count;
    int width;
    bool wrap;

    // Maps any index into 0..count-1: with count 4, mirroring sends -1 to 1, 4 to 2 and 5 to 1,
    // and wrapping sends -1 to 3; a line of one sample or none always gives `data`.
    float* At(int i) const {
        if (count <= 1) {
            return data;
        }
        if (wrap) {
            // The second modulo puts negative indices back in range: -1 % 4 is -1, plus 4 gives 3.
            i = ((i % count) + count) % count;
        } else {
            while (i < 0 || i >= count) {
                i = i < 0 ? -i : 2 * (count - 1) - i;
            }
        }
        return data + size_t(i) * size_t(width);
    }
};

// Adds sign x the prediction from the even neighbours to every odd sample.
void Predict(const Line& line, bool fourTap, float sign) {
    // Only odd samples change. The four-tap weights 9/16 twice and -1/16 twice add up to 1, so a
    // ramp with values i-3, i-1, i+1, i+3 predicts (9 * 2i - 2i) / 16 = i exactly.
    for (int i = 1; i < line.count; i += 2) {
        float* d = line.At(i);
        const float* a = line.At(i - 1);
        const float* b = line.At(i + 1);
        if (fourTap) {
            const float* c = line.At(i - 3);
            const float* e = line.At(i + 3);
            for (int k = 0; k < line.width; ++k) {
                d[k] += sign * (9.0f * (a[k] + b[k]) - (c[k] + e[k])) * (1.0f / 16.0f);
            }
        } else {
            for (int k = 0; k < line.width; ++k) {
                d[k] += sign * (a[k] + b[k]) * 0.5f;
            }
        }
    }
}

// Adds weight x the sum of the two neighbouring details to every even sample.
void Update(const Line& line, float weight) {
    // Types with no update, predict-only among them, skip the whole pass.
    if (weight == 0.0f) {
        return;
    }
    // Sample 0 reads position -1, which becomes 1 when mirrored or count-1 when wrapped.
    for (int i = 0; i < line.count; i += 2) {
        float* s = line.At(i);
        const float* a = line.At(i - 1);
        const float* b = line.At(i + 1);
        for (int k = 0; k < line.width; ++k) {
            s[k] += weight * (a[k] + b[k]);
        }
    }
}

// Unknown and non-lifting types get 0, which Update treats as no step.
float UpdateWeight(int type) {
    switch (type) {
        case SCALE_TWO_TAP:
        case SCALE_FOUR_TAP:
            return 0.25f;
        case SCALE_TWO_TAP_HALF_UPDATE:
            return 0.5f;
        default:
            return 0.0f;
    }
}

// The lifting steps of `type`, forwards when halving and backwards when doubling.
void LiftLine(const Line& line, int type, bool up) {
    // Halving does nothing here because RunPass keeps only the even samples; doubling copies each
    // even sample into the odd slot after it.
    if (type == SCALE_NEAREST || type == SCALE_MIN_OR_MAX) {
        if (up) {
            for (int i = 1; i < line.count; i += 2) {
                std::memcpy(line.At(i), line.At(i - 1), sizeof(float) * size_t(line.width));
            }
        }
        return;
    }
    const bool fourTap = type == SCALE_FOUR_TAP;
    const float weight = UpdateWeight(type);
    // When doubling, the odd slots start at zero, so undoing the update leaves the even samples as
    // they are and the prediction alone fills the odd slots.
    if (up) {
        Update(line, -weight);
        Predict(line, fourTap, 1.0f);
    } else {
        // The prediction must run first, because the update reads the details it leaves in the odd
        // slots.
        Predict(line, fourTap, -1.0f);
        Update(line, weight);
    }
}

// Each pair (i, i+1) reduces into i; a final unpaired sample is left unchanged. The k & 1 test
// picks channels 1 and 3 only while each sample is one 4-float pixel.
void MinOrMaxLine(const Line& line, bool secondForm) {
    for (int i = 0; i + 1 < line.count; i += 2) {
        float* s = line.At(i);
        const float* d = line.At(i + 1);
        for (int k = 0; k < line.width; ++k) {
            s[k] = secondForm && (k & 1) ? std::max(s[k], d[k]) : std::min(s[k], d[k]);
        }
    }
}

// The horizontal pass walks along row `line`; the vertical pass walks down column `line`.
float* Pixel(FloatImage* image, bool horizontal, int line, int i) {
    return horizontal ? image->rows[line] + 4 * i : image->rows[i] + 4 * line;
}

// One pass over every line of one direction, four lines at a time: gather the
// lines (spread to the even positions when doubling), run `step`, and put back the
// even samples (halving) or all of them (doubling).
template <typename Step>
void RunPass(FloatImage* image, bool horizontal, bool up, const uint8_t* rowMask, bool wrap,
             Step step) {
    const int lines = horizontal ? image->height : image->width;
    const int n = horizontal ? image->width : image->height;
    // A side of 6 gives full 6 and kept 3 when halving, and full 12 and kept 12 when doubling.
    const int full = up ? 2 * n : n;
    const int kept = up ? 2 * n : n / 2;
    std::vector<float> buffer(size_t(full) * 16);
    int group[4];
    for (int next = 0; next < lines;) {
        int count = 0;
        for (; count < 4 && next < lines; ++next) {
            // The mask applies only to the horizontal pass; masked rows are never gathered or
            // written back.
            if (!horizontal || rowMask == nullptr || rowMask[next] != 0) {
                group[count++] = next;
            }
        }
        // All remaining lines were masked out.
        if (count == 0) {
            break;
        }
        const int width = 4 * count;
        // Zeroing matters when doubling: the odd slots must start empty for LiftLine.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < n; ++i) {
            float* sample = buffer.data() + size_t(up ? 2 * i : i) * size_t(width);
            for (int l = 0; l < count; ++l) {
                std::memcpy(sample + 4 * l, Pixel(image, horizontal, group[l], i),
                            4 * sizeof(float));
            }
        }
        step(Line{buffer.data(), full, width, wrap});
        for (int k = 0; k < kept; ++k) {
            // Halving writes even sample 2k to pixel k. Doubling writes all 2n samples, which
            // SizesFit made sure the capacity can hold.
            const float* sample = buffer.data() + size_t(up ? k : 2 * k) * size_t(width);
            for (int l = 0; l < count; ++l) {
                std::memcpy(Pixel(image, horizontal, group[l], k), sample + 4 * l,
                            4 * sizeof(float));
            }
        }
    }
    (horizontal ? image->width : image->height) = kept;
}

// Whether `factor` steps of halving or doubling fit the image in the passes asked.
bool SizesFit(const FloatImage* image, int flags, bool up, int factor) {
    auto fits = [&](int side, int capacity) {
        // With factor 4, a side of 12 passes; a side of 6 fails because 6 % 4 is 2.
        return up ? side * factor <= capacity : side >= factor && side % factor == 0;
    };
    return FloatImageValid(image) &&
           ((flags & kScaleSkipHorizontal) || fits(image->width, image->capacityWidth)) &&
           ((flags & kScaleSkipVertical) || fits(image->height, image->capacityHeight));
}

template <typename Step>
void RunPasses(FloatImage* image, int flags, bool up, const uint8_t* rowMask, bool wrap,
               Step step) {
    // The horizontal pass runs first and alone uses the row mask.
    if (!(flags & kScaleSkipHorizontal)) {
        RunPass(image, true, up, rowMask, wrap, step);
    }
    if (!(flags & kScaleSkipVertical)) {
        RunPass(image, false, up, nullptr, wrap, step);
    }
}

}  // namespace

int ScaleImage2x(FloatImage* image, int flags, int up, const uint8_t* rowMask, int wrap) {
    const int type = flags & kScaleTypeMask;
    if (type > SCALE_MIN_OR_MAX) {
        std::fputs(kInvalidType, stderr);
        return 0;
    }
    // The size check comes before any pass, so a refusal leaves the image untouched.
    if (!SizesFit(image, flags, up != 0, 2)) {
        return 0;
    }
    RunPasses(image, flags, up != 0, rowMask, wrap != 0,
              [type, up](const Line& line) { LiftLine(line, type, up != 0); });
    return 1;
}

int ScaleImageBy(FloatImage* image, int factor, int flags, int up, int wrap) {
    const int steps = factor == 2 ? 1 : factor == 4 ? 2 : factor == 8 ? 3 : 0;
    const int type = flags & kScaleTypeMask;
    if (type > SCALE_MIN_OR_MAX) {
        std::fputs(kInvalidType, stderr);
        return 0;
    }
    if (type == SCALE_MIN_OR_MAX && up) {
        std::fputs(kMinOrMaxUp, stderr);
        return 0;
    }
    // SizesFit checks the whole factor up front, so no step can stop partway through.
    if (steps == 0 || !SizesFit(image, flags, up != 0, factor)) {
        return 0;
    }
    for (int s = 0; s < steps; ++s) {
        if (type == SCALE_MIN_OR_MAX) {
            // This always halves: each even sample first takes its pair's minimum, and RunPass
            // then keeps the even samples.
            RunPasses(image, flags, false, nullptr, wrap != 0,
                      [](const Line& line) { MinOrMaxLine(line, false); });
        } else {
            RunPasses(image, flags, up != 0, nullptr, wrap != 0,
                      [type, up](const Line& line) { LiftLine(line, type, up != 0); });
        }
    }
    return 1;
}

int LinearMinOrMax(float* line, int count, int up, int secondForm) {
    if (up) {
        std::fputs(kMinOrMaxUp, stderr);
        return 0;
    }
    if (line == nullptr || count < 0) {
        return 0;
    }
    // Because i + 1 < count holds for every pair, At never has to mirror here.
    MinOrMaxLine(Line{line, count, 4, false}, secondForm != 0);
    return 1;
}
