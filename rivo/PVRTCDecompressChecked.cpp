// The guard in front of PVRTCDecompress for data read from files: the decoder
// trusts its arguments and would read past a short buffer, so sizes and data
// length are checked here and refused through the engine's reports.
#include "rivo/PVRTCDecompressChecked.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "rivo/CodecUtil.h"
#include "rivo/PVRTC.h"
#include "rivo/PVRTCLevels.h"
#include "Utils/Checks.h"

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Bytes up to the end of the decoded level, or 0 when that exceeds `available`
// (the count stops early, so a huge level number costs nothing).
size_t BytesNeeded(int width, int height, int level, int mode, size_t available) {
    int64_t w = width;
    int64_t h = height;
    uint64_t total = 0;
    for (int skip = 1; skip < level; ++skip) {
        total += uint64_t(PVRTCLevelSize(w, h, mode));
        if (total > available) {
            return 0;
        }
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
    }
    total += uint64_t(PVRTCLevelSize(w, h, mode));
    return total > available ? 0 : size_t(total);
}

}  // namespace

int PVRTCDecompressChecked(void* destination, const void* source, std::size_t sourceSize, int width,
                           int height, int level, int mode) {
    const bool sidesInRange = width >= 1 && height >= 1 && width <= kPVRTCMaxSide && height <= kPVRTCMaxSide;
    std::string problem;
    if (!sidesInRange) {
        problem = "PVRTC texture size " + SizeText(width, height) + " is outside 1.." +
                  std::to_string(kPVRTCMaxSide);
    } else if (!IsPowerOfTwo(uint32_t(width)) || !IsPowerOfTwo(uint32_t(height))) {
        problem = "PVRTC texture size " + SizeText(width, height) + " is not a power of two";
    } else if (source == nullptr ||
               BytesNeeded(width, height, level, mode == 0 ? 0 : 1, sourceSize) == 0) {
        problem = "PVRTC data of " + std::to_string(sourceSize) + " bytes is too short for " +
                  SizeText(width, height) + " level " + std::to_string(level);
    }
    if (problem.empty()) {
        return PVRTCDecompress(destination, source, width, height, level, mode);
    }

    Halt(problem);
    if (sidesInRange && destination != nullptr) {
        std::memset(destination, 0, size_t(width) * size_t(height) * 4);
    }
    return 0;
}
