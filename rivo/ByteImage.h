// The codec's image of bytes: its size, then 4096 rows of 4096 pixels of 4 bytes
// (channels 0, 1, 2 red, green, blue and 3 alpha) at a fixed stride, whatever part
// of a row the image uses. The compressor holds its working image in one (lower
// mip levels are built in place in the same rows), and the tools' byte-image
// arithmetic works on the same layout.
//
// Depends on: ColourMath.h (ByteColour).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rivo/ColourMath.h"

constexpr int kImageMaxSide = 4096;
constexpr size_t kImageRowStride = size_t(kImageMaxSide) * 4;

struct ByteImage {
    int32_t width;
    int32_t height;
    uint8_t pixels[kImageMaxSide][kImageMaxSide][4];  // [row][column][channel]

    uint8_t* Row(int y) { return pixels[y][0]; }
    const uint8_t* Row(int y) const { return pixels[y][0]; }
    ByteColour Pixel(int x, int y) const {
        const uint8_t* p = pixels[y][x];
        return {{p[0], p[1], p[2], p[3]}};
    }
    void SetPixel(int x, int y, ByteColour c) {
        uint8_t* p = pixels[y][x];
        p[0] = c.c[0];
        p[1] = c.c[1];
        p[2] = c.c[2];
        p[3] = c.c[3];
    }
};

// One allocation of 8 + 4096 x 4096 x 4 bytes (64 MiB of pixels), cleared, of size
// 0 x 0; null when memory runs out. Release with FreeByteImage.
ByteImage* AllocateByteImage();
void FreeByteImage(ByteImage* image);  // null allowed
