// The PVRTC compressor: whole images with their mip levels turned into PVRTC data in
// the layout the decoder reads. Nothing in the engine calls it; tools reach it
// through PVRTCCompress.
//
// The driver and the level routine report success as 0 and failure as 1; the
// block compressor reports success as 1 and failure as 0.
//
// Depends on: CompressorTypes.h.
#pragma once

#include <cstdint>

#include "CompressorTypes.h"

struct PVRTCProgress;

// Compresses one level held in the working image (its width and height, multiples
// of the block size, at least two blocks down) into `output`, blocks across x blocks
// down x 8 bytes, in twiddled order (both block counts powers of two) or, with
// `linear`, row by row. The options word's low byte is the effort level (0 to 4).
// Fails, after "PANIC. Out of memory!? (L:3854) Compression failed" on the standard
// error stream, when the block records cannot be had. A level of one block row is
// outside this routine's contract: its sweeps would visit no block.
int CompressBlocks(const WorkingImage& image, int channels, int bpp, int variant, uint8_t* output,
                   int linear, uint32_t options, PVRTCProgress* progress);
