// The lines of the game's frame-rate and memory overlay, made from the figures the
// engine reports: frames per second and byte counts shown in whole kibibytes.
// Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OverlayFigures {
    int fps = 0;
    uint32_t videoBytes = 0;
    uint32_t audioBytes = 0;
    uint32_t streamingAnimationBytes = 0;
    uint32_t frameAnimationBytes = 0;
    uint32_t textureBytes = 0;
    uint32_t particleBytes = 0;
    uint32_t modelBytes = 0;
};

// Whole kibibytes of a byte count, the remainder dropped.
uint32_t Kibibytes(uint64_t bytes);

// The seven lines from top to bottom: "FPS: ", "Video: ", "Audio: ", "Animations: "
// (both kinds added before the division), "Textures: ", "Particles: ", "Models: ".
std::vector<std::string> OverlayLines(const OverlayFigures& figures);
