// The decoded pixels of a set of test pictures, pinned by their hash, so that any
// change to the decoder's arithmetic, block order or level placement shows; and
// PVRTCDecompress against the general decoder on pictures of every shape.
//
// The pictures are pseudo-random block data: every bit pattern is a valid texture,
// so they mix opaque and translucent colours, both modulation modes, punch-through
// and the 2 bpp averaging modes in every block neighbourhood.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PVRTCTestData.h"

namespace {

std::vector<uint8_t> PinPictureBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return bytes;
}

uint64_t PinHash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

struct PinnedPicture {
    int width;
    int height;
    int mode;   // 0: 4 bpp, 1: 2 bpp
    int level;  // as PVRTCDecompress takes it
    uint64_t hash;
};

const PinnedPicture kPinnedPictures[] = {
    {8, 8, 0, 0, 0x8f624f2e02c25c29ull},     {4, 4, 0, 0, 0x1f2109450b3bb9e9ull},
    {8, 8, 1, 0, 0x6b10ec0c5b9dcf43ull},     {16, 8, 1, 0, 0x68e6458e0c00d851ull},
    {32, 32, 0, 0, 0x9129708c170ea7d0ull},   {32, 32, 1, 0, 0x86f72cb105efdd4full},
    {64, 16, 0, 0, 0x142bd3006bac0855ull},   {16, 64, 0, 0, 0x7cb1b2e2875961c7ull},
    {64, 16, 1, 0, 0xb5da3fdcade53487ull},   {16, 64, 1, 0, 0xd4a877989aad535dull},
    {128, 128, 0, 0, 0xffa7f639a85a9208ull}, {128, 128, 1, 0, 0x39d2937d01474608ull},
    {256, 256, 0, 0, 0x4f5bf64db7142bc4ull}, {256, 256, 1, 0, 0xb512ae551255f14bull},
    {512, 128, 0, 0, 0x6dc4191e3f88cd3cull}, {128, 512, 1, 0, 0x5b4996a93df1b6e3ull},
    {64, 64, 0, 2, 0x6419232a45ba650cull},   {64, 64, 1, 3, 0xc6af54b2345efba7ull},
    {256, 64, 0, 4, 0xd4e14a9b4b899b0dull},  {24, 12, 0, 0, 0x239bd2d7bd9ba7f9ull},
    {40, 20, 1, 0, 0x917f8768f97d8bddull},
};

TEST(PVRTCDecodePin, TestPicturesDecodeToTheirPinnedPixels) {
    for (const PinnedPicture& p : kPinnedPictures) {
        SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height) + " mode " +
                     std::to_string(p.mode) + " level " + std::to_string(p.level));
        // Four times the data a level needs: odd block counts index past it in
        // twiddled order.
        const size_t bytes = size_t(PVRTCDataSize(p.width, p.height, 1, p.mode)) * 4;
        const std::vector<uint8_t> data =
            PinPictureBytes(bytes, uint32_t(p.width * 7919 + p.height * 31 + p.mode));
        const std::vector<uint8_t> rgba =
            pvrtctest::Decode(data, p.width, p.height, p.level, p.mode);
        EXPECT_EQ(PinHash(rgba), p.hash);
    }
}

// The engine's decoder against the general one, pixel for pixel, on shapes with
// whole and partial blocks, one block and many, square and not.
TEST(PVRTCDecodePin, DecodesLikeTheGeneralDecoderOnEveryShape) {
    const struct {
        int width;
        int height;
    } shapes[] = {{1, 1},   {3, 5},    {4, 4},   {8, 4},    {8, 8},    {12, 8},  {16, 4},
                  {16, 16}, {20, 12},  {32, 8},  {8, 32},   {24, 40},  {48, 16}, {64, 64},
                  {96, 32}, {128, 64}, {33, 17}, {100, 60}, {256, 16}, {16, 256}};
    for (int mode : {0, 1}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                         " mode " + std::to_string(mode));
            const size_t bytes = size_t(PVRTCDataSize(shape.width, shape.height, 0, mode)) * 8;
            const std::vector<uint8_t> data =
                PinPictureBytes(bytes, uint32_t(shape.width * 131 + shape.height + mode));
            const std::vector<uint8_t> rgba =
                pvrtctest::Decode(data, shape.width, shape.height, 0, mode);
            const std::vector<pvrtctest::Pixel> expected =
                pvrtctest::DecodeGeneral(data, 0, 4, mode == 0 ? 4 : 2, shape.width, shape.height);
            int mismatches = 0;
            for (int y = 0; y < shape.height; ++y) {
                for (int x = 0; x < shape.width; ++x) {
                    const pvrtctest::Pixel got = pvrtctest::At(rgba, shape.width, x, y);
                    const pvrtctest::Pixel& want = expected[size_t(y) * shape.width + x];
                    if (got != want && ++mismatches <= 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

}  // namespace
