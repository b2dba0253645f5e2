// Fixture videos for the video bridge and widget tests, made with the support's video
// writer: 16 x 16 pictures whose upper and lower halves have colours of their own, at
// 10 frames per second, with or without a mono 440 Hz tone; and the video kit's
// fixture files written where the virtual file system finds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/VideoWriter.h"

namespace videofiles {

const int kSide = 16;
const int kFramesPerSecond = 10;
const int kToneRate = 22050;
const float kToneFrequency = 440.0f;

struct Halves {
    testsupport::Rgb top;
    testsupport::Rgb bottom;
};

// Frame i shows testsupport::TenDistinctColours()[i] on top and [(i + 5) % 10] below.
std::vector<Halves> TenFrames();

// A mono tone at half of full scale.
testsupport::SoundTrack Tone(float seconds);

std::vector<uint8_t> HalvesVideo(const std::vector<Halves>& frames,
                                 const testsupport::SoundTrack* sound = nullptr);

// Bytes as the string a test folder's Write takes.
std::string AsText(const std::vector<uint8_t>& bytes);

// Largest difference of one channel.
int Distance(int r, int g, int b, testsupport::Rgb colour);

}  // namespace videofiles
