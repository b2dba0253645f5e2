// Block packing against the decoder, the worker threads and the level pipeline.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "rivo/Compressor.h"
#include "CompressorTestData.h"
#include "rivo/Decompress.h"
#include "rivo/OptimiseRegion.h"
#include "PVRTCTestData.h"
#include "rivo/PackBlock.h"
#include "rivo/Words.h"
#include "rivo/threadsupport.h"

using namespace compressortest;

namespace {

using compressortest::C;

// A picture with smooth and sharp parts and a transparent hole.
ByteColour Mixed(int x, int y) {
    const int dx = x - 10;
    const int dy = y - 6;
    if (dx * dx + dy * dy < 12) {
        return C(40, 200, 90, 0);
    }
    if (x > 20 && y > 10) {
        return (x / 2 + y / 3) % 2 ? C(250, 250, 250, 255) : C(10, 10, 60, 255);
    }
    return C(x * 7 % 256, 100 + y * 4, 200 - x * 3, 255);
}

// Runs the level pipeline on the picture in the working image.
std::vector<uint8_t> Compress(const ByteImage& image, int bpp, int effort, int linear = 0) {
    const LevelParams params = MakeLevelParams(4, bpp, 0, image.width, image.height);
    std::vector<uint8_t> out(size_t(params.blocksAcross) * params.blocksDown * 8, 0);
    EXPECT_EQ(CompressBlocks(image, 4, bpp, 0, out.data(), linear, uint32_t(effort), nullptr), 1);
    return out;
}

double Psnr(const ByteImage& image, const std::vector<pvrtctest::Pixel>& decoded) {
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const ByteColour p = image.Pixel(x, y);
            const pvrtctest::Pixel& d = decoded[size_t(y) * image.width + x];
            for (int ch = 0; ch < 4; ++ch) {
                sum += (p.c[ch] - d[ch]) * (p.c[ch] - d[ch]);
            }
        }
    }
    const double mse = sum / (4.0 * image.width * image.height);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

// Every pixel decodes to exactly the candidate the packer chose for it, and the
// packer's error is the error of the decoded block.
TEST(Pack, PackedBlocksDecodeToTheChosenCandidates) {
    // One- and two-channel layouts: 4 bpp in modes 4-7 (under the variant) and in
    // modes 0 and 1, 2 bpp with the group codes of direct blocks and the extra bits of
    // interpolated ones.
    const struct {
        int bpp, variant, channels;
    } cases[] = {
        {4, 0, 4}, {2, 0, 4}, {4, 1, 4}, {2, 1, 4}, {4, 1, 1},
        {4, 1, 2}, {4, 0, 1}, {2, 0, 2}, {2, 1, 1}, {2, 1, 2},
    };
    for (const auto& c : cases) {
        const int bpp = c.bpp;
        SCOPED_TRACE(testing::Message()
                     << bpp << " bpp, variant " << c.variant << ", " << c.channels << " channels");
        const bool channelLayout = c.channels != 4;
        TestLevel level(32, 16, bpp, c.variant, c.channels);
        level.Fill(Mixed);
        level.Analyse();
        // Under the variant, a pass with the hard modes (the last, without trials).
        level.params.pass = MakePassSettings(2, c.variant ? 7 : 1, c.variant,
                                             level.params.blocksAcross, level.params.blocksDown);
        CompressorWorkers workers(4, level.params);
        for (int sweep = 0; sweep < 4; ++sweep) {
            RunOptimisationSweep(level.params, sweep & 1, *level.image, sweep >> 1, sweep + 1,
                                 workers, level.records);
        }
        if (c.variant || channelLayout) {
            // Every hard mode shows somewhere, whatever the sweeps chose (in the one-
            // and two-channel layouts every mode of the level).
            int first = bpp == 4 ? kModeHard : 12;
            int last = bpp == 4 ? kModeHardPunchThrough : 15;
            if (channelLayout) {
                first = bpp == 4 ? (c.variant ? 4 : 0) : 8;
                last = bpp == 4 ? (c.variant ? 7 : 1) : 15;
            }
            for (int mode = first; mode <= last; ++mode) {
                const int col = channelLayout ? mode / 4 : mode * 3;
                level.records.At(mode % 4, col % level.params.blocksAcross).chosenMode = mode;
            }
        }
        const int across = level.params.blocksAcross;
        const int down = level.params.blocksDown;
        const int bw = level.params.bw;
        std::vector<uint8_t> data(size_t(across) * down * 8);
        std::vector<ByteColour> shown(size_t(32) * 16);
        std::vector<int64_t> errors;
        bool modes[16] = {};
        OptimiseScratch scratch(level.params);
        for (int row = 0; row < down; ++row) {
            for (int col = 0; col < across; ++col) {
                ByteColour own[32];
                errors.push_back(PackLocalBlock(scratch, &data[size_t(row * across + col) * 8],
                                                *level.image, level.records, level.params, row, col,
                                                own));
                modes[level.records.At(row, col).chosenMode] = true;
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < bw; ++x) {
                        shown[size_t(row * 4 + y) * 32 + col * bw + x] = own[y * bw + x];
                    }
                }
            }
        }
        if (bpp == 4 && !c.variant) {
            EXPECT_TRUE(modes[kModeStandard] && modes[kModePunchThrough]);
        }
        const auto decoded =
            pvrtctest::DecodeGeneral(data, c.variant, c.channels, bpp, 32, 16, 1, 1);
        for (int row = 0; row < down; ++row) {
            for (int col = 0; col < across; ++col) {
                int64_t error = 0;
                for (int y = row * 4; y < row * 4 + 4; ++y) {
                    for (int x = col * bw; x < col * bw + bw; ++x) {
                        const pvrtctest::Pixel& d = decoded[size_t(y) * 32 + x];
                        const ByteColour s = shown[size_t(y) * 32 + x];
                        ASSERT_EQ((pvrtctest::Pixel{s.c[0], s.c[1], s.c[2], s.c[3]}), d)
                            << "pixel " << x << "," << y;
                        const ByteColour p = level.image->Pixel(x, y);
                        error += Distance2(p, C(d[0], d[1], d[2], d[3]));
                    }
                }
                EXPECT_EQ(errors[size_t(row * across + col)], error)
                    << "block " << col << "," << row;
            }
        }
    }
}

TEST(Pack, ModeBits) {
    LevelParams params = MakeLevelParams(4, 4, 0, 16, 16);
    const ByteColour red = C(255, 0, 0, 255);
    const ByteColour blue = C(0, 0, 255, 255);
    EXPECT_EQ(PackColourWord(red, blue, kModeStandard, params), 0x801FFC00u);
    EXPECT_EQ(PackColourWord(red, blue, kModePunchThrough, params), 0x801FFC01u);
    // Translucent colours: A alpha 3 (102), B alpha 5 (170).
    EXPECT_EQ(PackColourWord(C(0x99, 0x33, 0x6D, 102), C(0xCC, 0x77, 0xAA, 170), 0, params),
              0x5C7A3936u);
    params.variant = 1;
    // Under the variant bit 15 is the hard flag only.
    EXPECT_EQ(PackColourWord(red, blue, kModeStandard, params), 0x801F7C00u);
    EXPECT_EQ(PackColourWord(red, blue, kModeHardPunchThrough, params), 0x801FFC01u);

    // 2 bpp: the horizontal and vertical modes set bit 0 of the modulation word, the
    // vertical one bit 20 too.
    for (int mode : {kModeFourNeighbours, kModeHorizontal, kModeVertical, kModeDirect}) {
        SCOPED_TRACE(mode);
        TestLevel level(32, 16, 2);
        level.Fill(Mixed);
        level.Analyse();
        level.records.At(1, 1).chosenMode = mode;
        OptimiseScratch scratch(level.params);
        uint8_t block[8];
        PackLocalBlock(scratch, block, *level.image, level.records, level.params, 1, 1);
        const uint32_t modulation = uint32_t(block[0]) | uint32_t(block[1]) << 8 |
                                    uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
        const uint32_t colour = uint32_t(block[4]) | uint32_t(block[7]) << 24;
        EXPECT_EQ(colour & 1u, mode == kModeDirect ? 0u : 1u);
        if (mode != kModeDirect) {
            EXPECT_EQ(modulation & 1u, mode == kModeFourNeighbours ? 0u : 1u);
        }
        if (mode == kModeHorizontal || mode == kModeVertical) {
            EXPECT_EQ((modulation >> 20) & 1u, mode == kModeVertical ? 1u : 0u);
        }
    }
}

// A 2 bpp direct block of the two-channel layout writes one trace line per 2 x 2
// group, in group order, and the codes it reports are the ones in its words: a
// group whose pixels chose one value takes the uniform code of that value.
TEST(Pack, ChannelLayoutGroupCodes) {
    TestLevel level(32, 16, 2, 0, 2);
    level.Fill([](int x, int y) {
        // Columns alternating between two colours in the left half of the block.
        if (x >= 8 && x < 12) {
            return x % 2 ? C(250, 30, 0, 255) : C(20, 220, 0, 255);
        }
        return C(x * 7, 200 - y * 9, 0, 255);
    });
    level.Analyse();
    level.records.At(1, 1).chosenMode = kModeDirect;
    OptimiseScratch scratch(level.params);
    uint8_t block[8];
    testing::internal::CaptureStdout();
    PackLocalBlock(scratch, block, *level.image, level.records, level.params, 1, 1);
    const std::string trace = testing::internal::GetCapturedStdout();
    const uint32_t modulation = LoadU32(block);
    const uint32_t colour = LoadU32(block + 4);
    const uint64_t stream =
        uint64_t(modulation) | uint64_t(((colour >> 1) & 0x3FFFu) | (((colour >> 16) & 3u) << 14))
                                   << 32;
    std::istringstream lines(trace);
    std::string line;
    int group = 0;
    bool mixed = false;
    for (; std::getline(lines, line); ++group) {
        SCOPED_TRACE(line);
        int v[4];
        int code;
        ASSERT_EQ(std::sscanf(line.c_str(), ">>> partitionModVals( {%d, %d, %d, %d}, returning %d",
                              &v[0], &v[1], &v[2], &v[3], &code),
                  5);
        ASSERT_LT(group, 8);
        EXPECT_EQ(uint64_t(code), (stream >> (6 * group)) & 63u);
        if (v[0] == v[1] && v[0] == v[2] && v[0] == v[3]) {
            EXPECT_EQ(code, v[0] << 3);
        }
        // Values that lie on one of the pairs {0, 3}, {0, 2}, {1, 3}, {1, 2} are
        // reproduced exactly by the code the decoder reads.
        static const int kPairs[8][2] = {{0, 3}, {0, 2}, {1, 3}, {1, 2},
                                         {3, 0}, {2, 0}, {3, 1}, {2, 1}};
        const int i = code >> 3;
        int decoded[4];
        for (int k = 0; k < 4; ++k) {
            const bool second = k > 0 && ((code >> (k - 1)) & 1);
            decoded[k] = (code & 7) == 0 ? i : kPairs[i][second ? 1 : 0];
        }
        for (int p = 0; p < 4; ++p) {
            bool onPair = true;
            for (int k = 0; k < 4; ++k) {
                onPair = onPair && (v[k] == kPairs[p][0] || v[k] == kPairs[p][1]);
            }
            if (onPair) {
                EXPECT_EQ(std::vector<int>(decoded, decoded + 4), std::vector<int>(v, v + 4));
            }
        }
        mixed = mixed || (code & 7) != 0;
    }
    EXPECT_EQ(group, 8);
    EXPECT_TRUE(mixed);  // the alternating columns take a mixed code
}

TEST(Pack, OutputIsTheSameForAnyThreadCount) {
    const struct { int width, height, bpp; } cases[] = {{16, 16, 4}, {32, 8, 4}, {32, 16, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bpp << " bpp");
        TestLevel level(c.width, c.height, c.bpp);
        level.Fill(Mixed);
        std::vector<uint8_t> first;
        for (int cap : {1, 2, 32}) {
            SetCompressorThreadCapForTesting(cap);
            const auto out = Compress(*level.image, c.bpp, 0);
            if (first.empty()) {
                first = out;
            } else {
                EXPECT_EQ(out, first) << "cap " << cap;
            }
        }
        SetCompressorThreadCapForTesting(0);
        const auto decoded = pvrtctest::DecodeGeneral(first, 0, 4, c.bpp, c.width, c.height);
        EXPECT_GT(Psnr(*level.image, decoded), c.bpp == 4 ? 24.0 : 20.0);
    }
}

TEST(Pack, ThreadCounts) {
    {
        TestLevel level(16, 8, 4);  // 2 block rows
        level.Fill(Mixed);
        level.params.pass = MakePassSettings(0, 0, 0, 4, 2);
        CompressorWorkers workers(CompressorWorkerCount(level.params.blocksDown), level.params);
        ASSERT_EQ(workers.Count(), 1);
        EXPECT_EQ(
            RunAnalysisPhase(level.kernels, 0, *level.image, level.params, workers, level.records),
            1);
        RunAnalysisPhase(level.kernels, 1, *level.image, level.params, workers, level.records);
        EXPECT_EQ(RunOptimisationSweep(level.params, 0, *level.image, 0, 1, workers, level.records),
                  1);
        EXPECT_EQ(level.records.At(0, 0).lastVisited, 1);
        EXPECT_EQ(level.records.At(1, 0).lastVisited, 0);
        EXPECT_EQ(level.records.At(0, 1).lastVisited, 0);
    }
    {
        TestLevel level(8, 512, 4);  // 128 block rows
        level.Fill(Mixed);
        level.params.pass = MakePassSettings(0, 0, 0, 2, 128);
        SetCompressorThreadCapForTesting(32);
        CompressorWorkers workers(CompressorWorkerCount(level.params.blocksDown), level.params);
        SetCompressorThreadCapForTesting(0);
        ASSERT_EQ(workers.Count(), 32);
        EXPECT_EQ(
            RunAnalysisPhase(level.kernels, 0, *level.image, level.params, workers, level.records),
            32);
        RunAnalysisPhase(level.kernels, 1, *level.image, level.params, workers, level.records);
        EXPECT_EQ(RunOptimisationSweep(level.params, 1, *level.image, 1, 1, workers, level.records),
                  32);
        for (int row = 0; row < 128; ++row) {
            ASSERT_EQ(level.records.At(row, 1).lastVisited, row % 2 ? 1 : 0) << row;
            ASSERT_EQ(level.records.At(row, 0).lastVisited, 0) << row;
        }
    }
    // One worker per two block rows, at most 32, and no more than the processors
    // this process may use (or the cap that tests set in their place).
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(CompressorWorkerCount(128), std::min(32, CPU_COUNT(&set)));
    const struct {
        int cap, blocksDown, workers;
    } counts[] = {{32, 2, 1},     {32, 3, 1},  {32, 16, 8}, {32, 128, 32},
                  {32, 4096, 32}, {6, 128, 6}, {1, 128, 1}};
    for (const auto& c : counts) {
        SetCompressorThreadCapForTesting(c.cap);
        EXPECT_EQ(CompressorWorkerCount(c.blocksDown), c.workers)
            << "cap " << c.cap << ", " << c.blocksDown << " block rows";
    }
    SetCompressorThreadCapForTesting(0);
    MutexOnce once;
    InitMutexOnce(once);
    std::mutex* first = once.mutex.get();
    InitMutexOnce(once);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(once.mutex.get(), first);
}
