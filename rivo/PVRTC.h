// Entry points of the PVRTC texture codec (PVRTC version 1, 4 and 2 bits per pixel):
// decoding of one level, compression of a texture with its mip levels, the data
// size, the dimension limits, the version, and writers of compressed blocks.
//
// Mode codes: 0 is 4 bits per pixel, 1 is 2 bits per pixel. Routines report
// success as 1 and failure as 0. Decoding keeps no state and may run on several
// threads at once. The compressor and the size check write their messages to the
// codec's message stream (SetMessageStream, CodecMessages.h; null by default).
//
// Depends on: nothing (plain C++).
#pragma once

#include <cstdio>

// The codec's version text.
constexpr const char kPVRTCVersion[] = "1.155";
// The largest side of a texture the codec compresses.
constexpr int kPVRTCMaxSide = 4096;

// Bytes of PVRTC data of a width x height texture: one level, or with allLevels
// non-zero every level down to 1 x 1. A level takes max(w, 8) * max(h, 8) / 2 bytes
// in mode 0 and max(w, 16) * max(h, 8) / 4 in mode 1; other modes give 0.
int PVRTCDataSize(int width, int height, int allLevels, int mode);

// Decodes one level of `source` (all levels of a width x height texture, largest
// first) into `destination`, width * height pixels of the bytes red, green, blue,
// alpha, rows from the top. Levels 0 and 1 are the largest level; level n >= 2 is
// the (n-1)-th smaller one, centred in a transparent black frame of the full size.
// Mode 0 decodes 4 bits per pixel, any other mode 2 bits per pixel.
// The data is trusted: the engine's image loader, whose data comes from files, uses
// PVRTCDecompressChecked (PVRTCDecompressChecked.h).
// Returns 1; 0 (destination cleared) only when working memory cannot be had.
int PVRTCDecompress(void* destination, const void* source, int width, int height, int level,
                    int mode);

// Compresses a texture into PVRTC data, twiddled, all four channels, the top level's
// nearly transparent pixels (alpha below 4) given their neighbours' colour first.
//   pixels     width x height pixels of 4 bytes, alpha first: alpha, red, green,
//              blue (the decoder writes red, green, blue, alpha)
//   output     PVRTCDataSize(width, height, mip levels made, mode) bytes
//   mipOption  its two low bits count: 0 the top level alone, 1 every further
//              level down to 1 x 1 filtered from the one before; 2 and 3 (levels
//              taken from the caller's buffer past the top level) are refused
//   reserved   no effect
//   twoBit     non-zero: 2 bits per pixel, else 4
//   options    the low byte is the effort level, 0 to 4 (above 4 taken as 4)
// Sides must be powers of two of at most 4096; a non-square texture is compressed
// after a warning. Returns 1 on success, 0 on failure (after an error message).
int PVRTCCompress(const void* pixels, void* output, int width, int height, int mipOption,
                  int reserved, int twoBit, unsigned options);

// Splits the version text at "." into up to four numbers (each output, when given,
// starts at 0); returns the fourth number, 0 when there is none.
int GetVersion(int* major, int* minor, int* build, int* fourth);

// Adjusts a source image's size for the compressor at bit-rate code `bpp` (4, 2,
// or 1 with blocks of 8 x 8): rounds the width down to a multiple of 8 at rates 2
// and 1 (else 4) and the height to 8 at rate 1 (else 4); turns twiddling off (with
// a warning) when a rounded side is no power of two; truncates sides above 4096
// to 4096. A side that is then 0 or less writes an error and ends the process
// with exit code 1. `verbose` adds the warnings about truncation. Messages name
// the image `name`.
void CheckImageSize(const char* name, int bpp, int* width, int* height, int* twiddleOff,
                    int verbose);

// Write the blocks of `pixelCount` pixels at bit-rate code `bpp` (4, 2 or 1: 16,
// 32 or 64 pixels a block), each block's modulation word, then its colour word.
// As text, each word's four bytes lowest first as "0x%.2x,", four words a line
// after two leading line breaks; in binary, each word through WriteU32. Nothing is
// written when the blocks or the stream are null.
void WriteBlocksAsText(const void* blocks, std::FILE* stream, int bpp, int pixelCount);
void WriteBlocks(const void* blocks, std::FILE* stream, int bpp, int pixelCount);
