// The general PVRTC decoder behind PVRTCDecompress, and the block order it reads.
//
// Besides the published four-channel layout it decodes the codec's own one- and
// two-channel layouts and its variant flag (hard neighbourhoods, exact punch-through).
#pragma once

#include <cstdint>

#include "rivo/Bitmap.h"

// Decodes one level whose first block is at `source` into `bitmap`, which must be
// width x height pixels (else nothing is decoded).
//   pad      non-zero: at least 2 blocks across and down are read
//   variant  the codec's variant flag (0 for the published format)
//   channels 4; 1 and 2 select the one- and two-channel layouts
//   bpp      4 (4x4 blocks) or 2 (8x4 blocks); 1 writes a message and ends the process
//   wrap     non-zero: interpolation wraps around the edges; zero clamps
//   linear   non-zero: blocks row by row; zero: twiddled
void Decompress(const void* source, int pad, int variant, int channels, int bpp, int width,
                int height, int wrap, int linear, Bitmap* bitmap);

// Index of block (bx, by) in twiddled order for a level of across x down blocks:
// the low bits of the two coordinates interleaved (y in the even bits), followed by
// the remaining high bits of the coordinate along the longer side.
uint32_t PVRTCTwiddledIndex(uint32_t bx, uint32_t by, uint32_t across, uint32_t down);
