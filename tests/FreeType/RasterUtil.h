// Small raster helpers shared by the FreeType tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "Utils/Color.h"

namespace rastertest {

// Stores the channels in memory order red, green, blue, alpha, whatever the host's byte order, so
// a packed word matches a byte-wise RGBA raster.
inline uint32_t Pack(Color c) {
    const uint8_t bytes[4] = {c.red, c.green, c.blue, c.alpha};
    uint32_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

inline Color Unpack(uint32_t v) {
    uint8_t bytes[4];
    std::memcpy(bytes, &v, sizeof v);
    return Color(bytes[0], bytes[1], bytes[2], bytes[3]);
}

inline std::vector<uint32_t> Filled(int width, int height, Color c) {
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, Pack(c));
}

// Row-major lookup: pixel (x, y) sits at y * width + x, widened to size_t before multiplying.
inline Color At(const uint32_t* raster, int width, int x, int y) {
    return Unpack(raster[static_cast<size_t>(y) * width + x]);
}

// Reads a 32-bit word as a float through memcpy, leaving the plane's bits untouched.
inline float FloatAt(const uint32_t* plane, size_t i) {
    float f;
    std::memcpy(&f, plane + i, sizeof f);
    return f;
}

inline void SetFloat(uint32_t* plane, size_t i, float f) {
    std::memcpy(plane + i, &f, sizeof f);
}

const Color kClear(0, 0, 0, 0);
const Color kRed(255, 0, 0, 255);
const Color kBlue(0, 0, 255, 255);
const Color kBlack(0, 0, 0, 255);
const Color kWhite(255, 255, 255, 255);

}  // namespace rastertest

// Casts to int so the channels print as numbers, not characters, in test failure messages.
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha)
        << ")";
}
