// The engine's entry to the PVRTC decoder for data read from files. It lives in the
// engine, not in the codec's library: it reports through the engine's checks.
//
// Depends on: PVRTC.h; the engine's Utils/Checks.h (in its source).
#pragma once

#include <cstddef>

// PVRTCDecompress for untrusted data: refuses, with an engine report, sides that
// are zero, negative, not powers of two or above 4096, and source data shorter than
// the decoded level needs. On refusal the destination (width * height * 4 bytes) is
// cleared when both sides lie in 1..4096, else left alone, and 0 is returned.
int PVRTCDecompressChecked(void* destination, const void* source, std::size_t sourceSize, int width,
                           int height, int level, int mode);
