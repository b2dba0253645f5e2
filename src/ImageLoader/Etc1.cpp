// ETC1 block decoding (the Khronos OES_compressed_ETC1_RGB8_texture format).
#include <algorithm>
#include <cstdint>

#include "ImageLoader/ImageDecoders.h"

namespace Render {
namespace Decoders {

namespace {

const int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                              {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// Keeps base plus modifier inside one byte.
uint8_t Clamp(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Repeats a 4-bit value into 8 bits: 0xA becomes 0xAA.
int Extend4(int v) {
    return (v << 4) | v;
}
int Extend5(int v) {
    // Widens 5 bits to 8 by repeating the top bits: 22 becomes 176 | 5 = 181.
    return (v << 3) | (v >> 2);
}

// One 4 x 4 block into the pixels of the picture that it covers.
void DecodeBlock(const uint8_t* b, int bx, int by, int width, int height, uint8_t* rgba) {
    int base[2][3];
    // Bit 1 of byte 3 picks the mode. When set, the second base colour is the first plus a signed
    // 3-bit delta; when clear, the two bases are separate 4-bit values.
    if (b[3] & 2) {
        for (int c = 0; c < 3; ++c) {
            const int v = b[c] >> 3;
            // For example, a byte 0b10110110 gives v = 22 and delta 6, which is taken as -2, so
            // the second base is 20.
            int delta = b[c] & 7;
            if (delta >= 4) {
                delta -= 8;
            }
            base[0][c] = Extend5(v);
            base[1][c] = Extend5((v + delta) & 31);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = Extend4(b[c] >> 4);
            base[1][c] = Extend4(b[c] & 15);
        }
    }
    const int table[2] = {b[3] >> 5, (b[3] >> 2) & 7};
    const bool flip = (b[3] & 1) != 0;
    const uint32_t msb = uint32_t(b[4]) << 8 | b[5];
    const uint32_t lsb = uint32_t(b[6]) << 8 | b[7];
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int px = bx * 4 + x;
            const int py = by * 4 + y;
            if (px >= width || py >= height) {
                continue;
            }
            // The pixel index runs down each column first (x * 4 + y). It selects bit index in
            // both the msb and lsb words.
            const int index = x * 4 + y;
            // With the flip bit set, the block is split into top and bottom halves; otherwise it
            // is split into left and right halves.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int hi = (msb >> index) & 1;
            const int lo = (lsb >> index) & 1;
            // lo picks the column of the chosen modifier row, and a set hi makes the modifier
            // negative.
            int modifier = kModifiers[table[sub]][lo];
            if (hi) {
                modifier = -modifier;
            }
            uint8_t* p = rgba + (size_t(py) * width + px) * 4;
            p[0] = Clamp(base[sub][0] + modifier);
            p[1] = Clamp(base[sub][1] + modifier);
            p[2] = Clamp(base[sub][2] + modifier);
            // ETC1 carries no alpha, so every pixel is opaque.
            p[3] = 255;
        }
    }
}

}  // namespace

// blocks must hold across * down * 8 bytes and rgba width * height * 4. Blocks run row by row; a
// width of 10 gives 3 blocks across, and the last column of blocks is partly outside the picture.
void DecodeETC1(const uint8_t* blocks, int width, int height, uint8_t* rgba) {
    const int across = (width + 3) / 4;
    const int down = (height + 3) / 4;
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            DecodeBlock(blocks + (size_t(by) * across + bx) * 8, bx, by, width, height, rgba);
        }
    }
}

}  // namespace Decoders
}  // namespace Render
