// Decoding stays inside its data, and runs on several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "PVRTCTestData.h"
#include "Support/RandomBytes.h"

using namespace pvrtctest;

TEST(PVRTCDecompress, EveryLayoutStaysInsideItsData) {
    // Random blocks in exactly the padded block count: any read past the data would
    // be caught by the address sanitizer.
    const int sizes[][2] = {{1, 1}, {2, 4}, {8, 8}, {16, 64}, {64, 16}, {32, 32}};
    for (const auto& s : sizes) {
        for (int bpp : {4, 2}) {
            // This uses the same rounding as the height below. A 64x16 picture at 2 bpp gives (64
            // + 7) / 8 = 8 blocks across and (16 + 3) / 4 = 4 down, so 8 x 4 x 8 = 256 bytes.
            const int across = std::max((s[0] + (bpp == 4 ? 3 : 7)) / (bpp == 4 ? 4 : 8), 2);
            const int down = std::max((s[1] + 3) / 4, 2);
            const std::vector<uint8_t> data =
                testsupport::RandomBytes(size_t(across) * down * 8, 3);
            // Each channels, variant and wrap combination decodes the same bytes; only the pixel
            // count is checked, since an out-of-bounds read is the failure sought.
            for (int channels : {4, 2, 1}) {
                for (int variant : {0, 1}) {
                    for (int wrap : {0, 1}) {
                        const auto pixels =
                            DecodeGeneral(data, variant, channels, bpp, s[0], s[1], wrap);
                        EXPECT_EQ(pixels.size(), size_t(s[0]) * s[1]);
                    }
                }
            }
        }
    }
}

TEST(PVRTCDecompress, ThreadsDecodeIndependently) {
    const int side = 256;
    std::vector<std::vector<uint8_t>> data;
    std::vector<std::vector<uint8_t>> expected;
    for (int i = 0; i < 8; ++i) {
        const int mode = i % 2;
        data.push_back(
            testsupport::RandomBytes(size_t(PVRTCDataSize(side, side, 0, mode)), 10 + i));
        // Expected pixels come from a serial decode on this thread, before any worker runs, so
        // each worker compares against finished data.
        expected.push_back(Decode(data.back(), side, side, 0, mode));
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Thread i writes only its own out buffer and mismatches[i]; the joins below finish all
        // writes before the counts are read.
        threads.emplace_back([&, i] {
            std::vector<uint8_t> out(size_t(side) * side * 4);
            for (int round = 0; round < 4; ++round) {
                PVRTCDecompress(out.data(), data[i].data(), side, side, 0, i % 2);
                // Each of the four rounds whose output differs from the serial decode adds one.
                mismatches[i] += out != expected[i];
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mismatches[i], 0) << "thread " << i;
    }
}
