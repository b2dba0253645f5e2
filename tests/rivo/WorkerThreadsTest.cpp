// The compressor's data does not depend on its workers: however many there are and
// whichever takes which block row, a level comes out as it does on one worker.
//
// The levels here have an odd number of block rows, where the first and the last
// row of a sweep are neighbours through the picture's wrap; an odd number of block
// columns puts the same wrap inside each row. Every setting is compressed on one
// worker, then several times at the default count and under caps 2, 3 and 4 (a
// cap may exceed the processors, so the workers also meet on a two-core machine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "RoundTrip.h"
#include "TableSuites.h"
#include "ThreadCap.h"
#include "rivo/Compressor.h"
#include "rivo/PVRTC.h"

using roundtrip::Picture;

namespace {

std::vector<uint8_t> CompressLevels(const Picture& picture, int bpp, int effort, int mipOption,
                                    int channels) {
    std::vector<uint8_t> data(
        size_t(PVRTCDataSize(picture.width, picture.height, mipOption != 0, bpp == 4 ? 0 : 1)));
    EXPECT_EQ(
        CompressTexture(picture.rgba.data(), 1, picture.width, picture.height, 0, data.data(),
                        uint32_t(effort), mipOption, 0, 0, channels, bpp, 0, 0, 0, 0, nullptr),
        0);
    return data;
}

// The offset of the first byte where the two differ, or -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) {
        return long(std::min(a.size(), b.size()));
    }
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return at.first == a.end() ? -1 : long(at.first - a.begin());
}

// Block rows are 4 pixels high at both rates; block columns 4 wide at 4 bpp and 8
// wide at 2 bpp.
struct OddRowsCase {
    int width, height, bpp, effort, mipOption, channels;
};
const OddRowsCase kOddRowsCases[] = {
    {80, 44, 4, 2, 0, 4},                        // 11 block rows
    {80, 44, 2, 2, 0, 4}, {64, 28, 4, 1, 0, 4},  // 7 rows
    {64, 28, 2, 2, 0, 4}, {48, 92, 4, 0, 0, 4},  // 23 rows
    {48, 92, 2, 1, 0, 4}, {44, 60, 4, 2, 0, 4},  // 15 rows, 11 columns
    {88, 36, 2, 2, 0, 4},                        // 9 rows, 11 columns
    {80, 44, 4, 1, 1, 4},                        // with the mip chain below
    {80, 44, 4, 2, 0, 2},                        // the two-channel layout
};

void ExpectOneWorkerData(const OddRowsCase& c) {
    const int kRepeats = 3;
    const Picture shapes = roundtrip::MakePicture(roundtrip::Kind::Shapes, 128);
    const Picture picture = roundtrip::Crop(shapes, 16, 8, c.width, c.height);
    std::vector<uint8_t> oneWorker;
    {
        ThreadCap cap(1);
        oneWorker = CompressLevels(picture, c.bpp, c.effort, c.mipOption, c.channels);
    }
    for (int limit : {0, 2, 3, 4}) {
        ThreadCap cap(limit);
        for (int run = 0; run < kRepeats; ++run) {
            EXPECT_EQ(
                FirstDifference(CompressLevels(picture, c.bpp, c.effort, c.mipOption, c.channels),
                                oneWorker),
                -1)
                << "thread cap " << limit << " (0: the processors), run " << run + 1;
        }
    }
}

// A suite per case, each a CTest entry of its own: together they take minutes
// under the sanitizers.
const bool kOddRowsSuites = [] {
    for (const OddRowsCase& c : kOddRowsCases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "Bpp" +
                                 std::to_string(c.bpp) + "Effort" + std::to_string(c.effort) +
                                 (c.mipOption != 0 ? "MipChain" : "") +
                                 (c.channels != 4 ? "Channels" + std::to_string(c.channels) : "");
        tablesuites::Register(
            "PVRTCWorkerThreads/" + name, "OddBlockRowsGiveTheOneWorkerData",
            [&c] { ExpectOneWorkerData(c); }, __FILE__, __LINE__);
    }
    return true;
}();

}  // namespace
