// Block packing of the PVRTC compressor: a block's chosen mode and best
// representation become the 8 bytes the decoder reads, its modulation chosen pixel
// by pixel against the blend of its neighbourhood exactly as the decoder will see
// it.
//
// Depends on: CompressorTypes.h, OptimiseRegion.h.
#pragma once

#include <cstdint>

#include "rivo/CompressorTypes.h"
#include "rivo/OptimiseRegion.h"

// The colour word of a pair in a mode: colours A and B in the opaque form when
// their alpha is 255, else translucent (under the variant flag both translucent
// unless both are opaque), then the mode's bits. In the one- and two-channel
// layouts the colours' fields and the 16 extra modulation bits `extra` (the third
// bit of each 4 bpp value in row order, or the 2 bpp codes and choices) instead.
uint32_t PackColourWord(ByteColour a, ByteColour b, int mode, const LevelParams& params,
                        uint32_t extra = 0);

// Packs block (row, col) into `block` (modulation word, then colour word,
// little-endian) and returns the squared error over its own pixels. `shown`, when
// given, receives the colour the decoder shows at each own pixel (bh rows of bw).
// A bit rate of 1 writes a message and ends the process.
int64_t PackLocalBlock(OptimiseScratch& scratch, uint8_t* block, const ByteImage& image,
                       const BlockRecords& records, const LevelParams& params, int row, int col,
                       ByteColour* shown = nullptr);
