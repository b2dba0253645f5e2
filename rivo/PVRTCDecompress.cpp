// PVRTCDecompress and the data-size formula: where each mip level lies in the
// data, and how a decoded level is placed in the caller's RGBA buffer.
#include "rivo/PVRTC.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "rivo/Bitmap.h"
#include "rivo/Decompress.h"
#include "rivo/DecompressRGBA.h"
#include "rivo/PVRTCLevels.h"

int64_t PVRTCLevelSize(int64_t width, int64_t height, int mode) {
    if (mode == 0) {
        return (width > 8 ? width : 8) * (height > 8 ? height : 8) / 2;
    }
    return (width > 16 ? width : 16) * (height > 8 ? height : 8) / 4;
}

int PVRTCDataSize(int width, int height, int allLevels, int mode) {
    if (mode != 0 && mode != 1) {
        return 0;
    }
    int64_t w = width;
    int64_t h = height;
    int64_t total = 0;
    for (;;) {
        total += PVRTCLevelSize(w, h, mode);
        if (!allLevels || (w <= 1 && h <= 1) || total > INT_MAX) {
            break;
        }
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
    }
    // Sides that no texture can have would overflow the int result.
    return total > INT_MAX ? INT_MAX : int(total);
}

int PVRTCDecompress(void* destination, const void* source, int width, int height, int level,
                    int mode) {
    const int levelMode = mode == 0 ? 0 : 1;
    int wl = width;
    int hl = height;
    size_t offset = 0;
    for (int skip = 1; skip < level; ++skip) {
        offset += size_t(PVRTCLevelSize(wl, hl, levelMode));
        wl = wl > 1 ? wl / 2 : wl;
        hl = hl > 1 ? hl / 2 : hl;
    }

    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t destinationSize = width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
    // A smaller level sits centred in a transparent black frame of the full size.
    const int mx = (width - wl) / 2;
    const int my = (height - hl) / 2;
    const size_t stride = size_t(width) * 4;
    uint8_t* levelOrigin = out + size_t(my) * stride + size_t(mx) * 4;
    const uint8_t* levelData = static_cast<const uint8_t*>(source) + offset;
    if (wl != width || hl != height) {
        std::memset(out, 0, destinationSize);
    }
    if (DecompressToRGBA(levelData, levelMode == 0 ? 4 : 2, wl, hl, 0, levelOrigin, stride)) {
        return 1;
    }

    // Sizes of partial blocks or of a single block across or down: the general
    // decoder, through a bitmap.
    Bitmap* bitmap = bitmap_create(wl, hl, 1, nullptr);
    if (bitmap == nullptr) {
        std::memset(out, 0, destinationSize);
        return 0;
    }
    Decompress(levelData, 1, 0, 4, levelMode == 0 ? 4 : 2, wl, hl, 1, 0, bitmap);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + size_t(y) * size_t(width) * 4;
        const bool inside = y >= my && y < my + hl;
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = row + size_t(x) * 4;
            if (inside && x >= mx && x < mx + wl) {
                const uint32_t v = bitmap->pixels[x - mx][y - my];
                pixel[0] = uint8_t(v >> 16);
                pixel[1] = uint8_t(v >> 8);
                pixel[2] = uint8_t(v);
                pixel[3] = uint8_t(v >> 24);
            } else {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            }
        }
    }
    bitmap_free(bitmap);
    return 1;
}
