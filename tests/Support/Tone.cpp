/*
 * Fills an interleaved buffer of frames × channels samples with one sine wave, scaling each
 * channel by its own amplitude and reusing the last amplitude for any further channels.
 */
#include "Support/Tone.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

std::vector<int16_t> Tone(int channels, int rate, int frames, float frequency,
                          const std::vector<float>& amplitudes) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c) {
            const float a = amplitudes[std::min<size_t>(c, amplitudes.size() - 1)];
            // An amplitude of 1 reaches 32767 at the sine's peak; the cast truncates toward zero.
            pcm[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(32767.0 * a * s);
        }
    }
    return pcm;
}

}  // namespace testsupport
