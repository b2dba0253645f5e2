// Ogg Vorbis files made by the tests, for sound resources and their decoders.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// The interleaved 16-bit PCM as an Ogg Vorbis file.
std::vector<uint8_t> EncodeOgg(int channels, int rate, const std::vector<int16_t>& pcm);
// A 440 Hz tone of the given length encoded as Ogg Vorbis.
std::vector<uint8_t> OggTone(int channels, int rate, float seconds, float amplitude = 0.5f);

}  // namespace testsupport
