// The PVRTC decoder for the published four-channel layout straight into RGBA rows:
// the path PVRTCDecompress takes for every level whose sides are whole blocks,
// at least two of them each way (every power-of-two texture of 8 x 8 pixels and
// more at 4 bpp, 16 x 8 and more at 2 bpp). Bit for bit what Decompress gives with
// padding, wrapping, no variant and four channels.
//
// The pixels between the centres of four blocks share the blocks' colours and the
// fractions along them: such a tile of bw x 4 pixels mixes its colours by adding
// one step per pixel, both colours of all four channels at once in 16-bit lanes,
// and blends them by weights prepared a block row at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes a width x height level (bpp 4 or 2; blocks twiddled, or row by row when
// linear is non-zero) into rows of red, green, blue, alpha bytes, `stride` bytes
// apart. Returns false, writing nothing, for a size this path does not take.
bool DecompressToRGBA(const void* source, int bpp, int width, int height, int linear,
                      uint8_t* destination, size_t stride);
