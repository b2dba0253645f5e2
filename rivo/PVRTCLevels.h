// Size of one mip level of PVRTC data, shared by the decoder and its checks.
#pragma once

#include <cstdint>

// Bytes of one width x height level: mode 0 (4 bpp) max(w, 8) * max(h, 8) / 2, any
// other mode (2 bpp) max(w, 16) * max(h, 8) / 4.
int64_t PVRTCLevelSize(int64_t width, int64_t height, int mode);
