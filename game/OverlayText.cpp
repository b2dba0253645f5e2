// Texts of the overlay lines.
#include "OverlayText.h"

#include "Utils/utils.h"

uint32_t Kibibytes(uint64_t bytes) {
    return static_cast<uint32_t>(bytes >> 10);
}

std::vector<std::string> OverlayLines(const OverlayFigures& f) {
    auto k = [](uint64_t bytes) { return utils::ToString<unsigned>(Kibibytes(bytes)) + "K"; };
    // Summed in 64 bits: two large 32-bit figures must not wrap before the shift.
    const uint64_t animations = uint64_t(f.streamingAnimationBytes) + f.frameAnimationBytes;
    return {
        "FPS: " + utils::ToString<int>(f.fps), "Video: " + k(f.videoBytes),
        "Audio: " + k(f.audioBytes),           "Animations: " + k(animations),
        "Textures: " + k(f.textureBytes),      "Particles: " + k(f.particleBytes),
        "Models: " + k(f.modelBytes),
    };
}
