// A sine tone as 16-bit PCM, for the tests' sound files and video sound tracks.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// frames of a sine tone, interleaved; amplitudes are fractions of full scale, one per
// channel (the last one serves the channels beyond).
std::vector<int16_t> Tone(int channels, int rate, int frames, float frequency,
                          const std::vector<float>& amplitudes);

}  // namespace testsupport
