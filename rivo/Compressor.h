// The PVRTC compressor: whole images with their mip levels turned into PVRTC data in
// the layout the decoder reads. Nothing in the engine calls it; tools reach it
// through PVRTCCompress.
//
// The driver and the level routine report success as 0 and failure as 1; the
// block compressor reports success as 1 and failure as 0.
//
// Depends on: CodecMessages.h, CompressorTypes.h.
#pragma once

#include <cstdint>

#include "rivo/CodecMessages.h"
#include "rivo/CompressorTypes.h"

// Compresses a texture with its mip levels. Returns 0 on success, 1 on failure.
//   source     the top level's pixels, 4 bytes each
//   byteOrder  non-zero: channels 0, 1, 2, 3 (red, green, blue, alpha) in that
//              order; zero: alpha first, then channels 0, 1, 2
//   width, height  at most 4096 each
//   stride     bytes from one source row to the next (0: rows follow each other)
//   output     PVRTCDataSize bytes of all levels when mip levels are made, else
//              of one level
//   options    the low byte is the effort level (above 4 taken as 4)
//   mipOption  0 no mip levels; 1 each level filtered from the one before; any
//              other value takes each further level from `source`, right after
//              the previous level's pixels, at its stored size (a level below the
//              minimum of 8 x 8 at 4 bpp or 16 x 8 at 2 bpp at that minimum, the
//              picture repeated), so the buffer must hold every level so laid out
//   punchThrough  prepare the top level's transparent pixels
//   channels   4; 1 or 2 pack the decoder's one- and two-channel layouts (read
//              back with the same channel count)
//   bpp        4, 2 (1 ends the process in the block compressor)
//   variant    the codec's variant flag
//   linear     blocks row by row instead of twiddled
//   colourLevels  paint every further level in one colour by its number
//   progress   reset (not advanced) when given
// Arguments 9 and 14 are ignored. A top level below the minimum size is stored
// repeated up to it, as the decoder and PVRTCDataSize count it.
int CompressTexture(const void* source, int byteOrder, int width, int height, int stride,
                    void* output, uint32_t options, int mipOption, int ignored9, int punchThrough,
                    int channels, int bpp, int variant, int ignored14, int linear, int colourLevels,
                    PVRTCProgress* progress);

// Compresses the level in the working image into `output` (zeroed first); linear
// order is used when a block count is not a power of two. Returns 0 on success, 1
// when the output is null or a side is not a multiple of the block size (or the
// block compressor fails).
int CompressLevel(const ByteImage& image, int channels, int bpp, int variant, int linear,
                  uint32_t options, int ignored, uint8_t* output, PVRTCProgress* progress);

// Gives every pixel whose alpha is below 4 a colour its neighbours blend well
// with: with the variant flag 0, 0, 0, 0; otherwise the mean colour of its 7 x 7
// neighbourhood (wrapping), each neighbour weighted by its distance and its alpha
// + 1, and alpha 0. Pixels already visited feed their new values to later ones.
void PrepareTransparentPixels(ByteImage& image, int variant);

// Compresses one level held in the working image (its width and height, multiples
// of the block size, at least two blocks down) into `output`, blocks across x blocks
// down x 8 bytes, in twiddled order (both block counts powers of two) or, with
// `linear`, row by row. The options word's low byte is the effort level (0 to 4).
// Fails, after "PANIC. Out of memory!? (L:3854) Compression failed" on the standard
// error stream, when the block records cannot be had. A level of one block row is
// outside this routine's contract: its sweeps would visit no block.
int CompressBlocks(const ByteImage& image, int channels, int bpp, int variant, uint8_t* output,
                   int linear, uint32_t options, PVRTCProgress* progress);
