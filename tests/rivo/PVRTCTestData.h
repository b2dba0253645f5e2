// Builders of PVRTC test data and readers of decoded pixels, shared by the codec tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "rivo/Bitmap.h"
#include "rivo/Decompress.h"
#include "rivo/PVRTC.h"
#include "rivo/Words.h"

namespace pvrtctest {

using Pixel = std::array<int, 4>;  // red, green, blue, alpha

// `count` blocks, each the same modulation and colour word.
inline std::vector<uint8_t> UniformBlocks(size_t count, uint32_t modulation, uint32_t colour) {
    std::vector<uint8_t> data(count * 8);
    for (size_t i = 0; i < count; ++i) {
        StoreU32(&data[i * 8], modulation);
        StoreU32(&data[i * 8 + 4], colour);
    }
    return data;
}

inline void SetBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation,
                     uint32_t colour) {
    StoreU32(&data[index * 8], modulation);
    StoreU32(&data[index * 8 + 4], colour);
}

// Decodes level `level` through PVRTCDecompress into a fresh RGBA buffer.
inline std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int width, int height,
                                   int level, int mode) {
    std::vector<uint8_t> out(size_t(width) * height * 4, 0xAB);
    EXPECT_EQ(PVRTCDecompress(out.data(), data.data(), width, height, level, mode), 1);
    return out;
}

inline Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const size_t i = (size_t(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Decodes through the general decoder (padded) and returns the pixels in row order.
inline std::vector<Pixel> DecodeGeneral(const std::vector<uint8_t>& data, int variant, int channels,
                                        int bpp, int width, int height, int wrap = 1,
                                        int linear = 0) {
    Bitmap* bitmap = bitmap_create(width, height, 1, nullptr);
    Decompress(data.data(), 1, variant, channels, bpp, width, height, wrap, linear, bitmap);
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = bitmap->pixels[x][y];
            pixels.push_back(
                {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24)});
        }
    }
    bitmap_free(bitmap);
    return pixels;
}

}  // namespace pvrtctest
