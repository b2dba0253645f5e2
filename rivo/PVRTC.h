// Entry points of the PVRTC texture codec (PVRTC version 1, 4 and 2 bits per pixel).
//
// Mode codes: 0 is 4 bits per pixel, 1 is 2 bits per pixel. Routines report
// success as 1 and failure as 0. Nothing here keeps mutable state, so decoding may
// run on several threads at once.
#pragma once

#include <cstddef>

// Bytes of PVRTC data of a width x height texture: one level, or with allLevels
// non-zero every level down to 1 x 1. A level takes max(w, 8) * max(h, 8) / 2 bytes
// in mode 0 and max(w, 16) * max(h, 8) / 4 in mode 1; other modes give 0.
int PVRTCDataSize(int width, int height, int allLevels, int mode);

// Decodes one level of `source` (all levels of a width x height texture, largest
// first) into `destination`, width * height pixels of the bytes red, green, blue,
// alpha, rows from the top. Levels 0 and 1 are the largest level; level n >= 2 is
// the (n-1)-th smaller one, centred in a transparent black frame of the full size.
// Mode 0 decodes 4 bits per pixel, any other mode 2 bits per pixel.
// The data is trusted: callers with data from a file use PVRTCDecompressChecked.
// Returns 1; 0 (destination cleared) only when working memory cannot be had.
int PVRTCDecompress(void* destination, const void* source, int width, int height, int level,
                    int mode);

// PVRTCDecompress for untrusted data: refuses, with an engine report, sides that
// are zero, negative, not powers of two or above 4096, and source data shorter than
// the decoded level needs. On refusal the destination (width * height * 4 bytes) is
// cleared when both sides lie in 1..4096, else left alone, and 0 is returned.
int PVRTCDecompressChecked(void* destination, const void* source, std::size_t sourceSize, int width,
                           int height, int level, int mode);
