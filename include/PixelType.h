// Pixel layouts of in-memory images and their text names.
//
// The value is stored in 8 bits in images and textures. Values 9 and up are
// compressed block formats that are uploaded as they are and never converted.
// Depends only on the checks (Utils/Checks.h).
#pragma once

#include <cstdint>
#include <string>

namespace EnginePixelType {

enum Type : uint8_t {
    Default = 0,  // keep what the decoder produced
    RGBA8888 = 1,
    RGBA4444 = 2,
    RGBA5551 = 3,
    RGB888 = 4,
    RGB565 = 5,
    Gray = 6,
    Alpha = 7,
    GrayAlpha = 8,
    DXT1 = 9,
    DXT3 = 10,
    DXT5 = 11,
    RGB_PVRTC_2BPP = 12,
    RGB_PVRTC_4BPP = 13,
    RGBA_PVRTC_2BPP = 14,
    RGBA_PVRTC_4BPP = 15,
    ETC1 = 16,
};

// The type named by a resource attribute ("8888", "gray-alpha", "dxt5", ...).
// A null or unknown name is a failed check and gives Default.
uint8_t FromString(const char* text);
inline uint8_t FromString(const std::string& text) {
    return FromString(text.c_str());
}

bool IsCompressed(uint8_t type);

}  // namespace EnginePixelType
