/*
 * Builds the fixture videos: ten frames whose halves take colours from the support's ten distinct
 * colours, an optional mono tone at kToneRate, and the encoded bytes from the support's video
 * writer. AsText turns those bytes into the text a test folder writes. Distance lets read-back
 * pixels be matched to a frame colour.
 */
#include "VideoFiles.h"

#include <algorithm>
#include <cstdlib>

#include "Support/Tone.h"

namespace videofiles {

using testsupport::Rgb;

std::vector<Halves> TenFrames() {
    std::vector<Halves> frames;
    const std::vector<Rgb>& colours = testsupport::TenDistinctColours();
    for (size_t i = 0; i < colours.size(); ++i) {
        // Each bottom colour is taken five places on, wrapping. Frame 0 pairs colours 0 and 5, and
        // frame 7 pairs colours 7 and 2.
        frames.push_back({colours[i], colours[(i + 5) % colours.size()]});
    }
    return frames;
}

testsupport::SoundTrack Tone(float seconds) {
    testsupport::SoundTrack track;
    track.channels = 1;
    track.rate = kToneRate;
    // The sample count is seconds times the rate: 1.0 s gives 22050 samples and 3.0 s gives 66150.
    track.pcm = testsupport::Tone(1, kToneRate, static_cast<int>(seconds * kToneRate),
                                  kToneFrequency, {0.5f});
    return track;
}

std::vector<uint8_t> HalvesVideo(const std::vector<Halves>& frames,
                                 const testsupport::SoundTrack* sound) {
    testsupport::VideoFormat format;
    format.frameWidth = kSide;
    format.frameHeight = kSide;
    format.fpsNumerator = kFramesPerSecond;
    std::vector<testsupport::RgbPicture> pictures;
    for (const Halves& frame : frames) {
        testsupport::RgbPicture picture = testsupport::RgbPicture::Solid(kSide, kSide, frame.top);
        // This overwrites rows 8 to 15 of the 16, leaving the first eight in the top colour.
        picture.Fill(0, kSide / 2, kSide, kSide / 2, frame.bottom);
        pictures.push_back(picture);
    }
    return testsupport::WriteVideo(format, pictures, sound);
}

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

int Distance(int r, int g, int b, Rgb colour) {
    // The result is the largest single-channel gap: (10, 20, 30) against (12, 25, 29) gives 5.
    return std::max({std::abs(r - colour.r), std::abs(g - colour.g), std::abs(b - colour.b)});
}

}  // namespace videofiles
