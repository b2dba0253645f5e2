// The compressor's driver: levels, tiny textures, punch-through preparation, the
// message stream and the progress record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rivo/CodecMessages.h"
#include "rivo/Compressor.h"
#include "MessageCapture.h"
#include "PVRTCTestData.h"

using pvrtctest::At;
using pvrtctest::MessageCapture;
using pvrtctest::Pixel;

namespace {

// RGBA pixels (byte order 1) of one colour.
std::vector<uint8_t> Flat(int width, int height, Pixel colour) {
    // Each pixel appends channels 0 to 3 in order, so the buffer holds width * height * 4 bytes
    // with no row padding, and a zero width or height gives an empty buffer.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        for (int ch = 0; ch < 4; ++ch) {
            pixels.push_back(uint8_t(colour[ch]));
        }
    }
    return pixels;
}

// Channel 0 rises by 13 per column, channel 1 falls by 5 per row from 200, channel 2 is x * y
// modulo 256, and alpha is 255 on the left half and 128 on the right; the uint8_t casts wrap
// out-of-range values, e.g. x = 20 gives 260, stored as 4.
std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(uint8_t(x * 13));
            pixels.push_back(uint8_t(200 - y * 5));
            pixels.push_back(uint8_t((x * y) % 256));
            pixels.push_back(uint8_t(x < width / 2 ? 255 : 128));
        }
    }
    return pixels;
}

// result holds CompressTexture's return code (0 on success in these tests), data the whole output
// buffer as the call left it.
struct Result {
    int result;
    std::vector<uint8_t> data;
};

// Compresses into a buffer of exactly `bytes`, filled beforehand with `fill`.
Result Compress(const std::vector<uint8_t>& pixels, int width, int height, int bpp, int mipOption,
                size_t bytes, uint8_t fill = 0xCD, int colourLevels = 0, int byteOrder = 1,
                int stride = 0, PVRTCProgress* progress = nullptr) {
    // The buffer is filled before the call, so any byte the compressor leaves alone still shows
    // the fill value afterwards.
    Result run;
    run.data.assign(bytes, fill);
    // Arguments not exposed by this helper stay fixed: four channels, variant 0 and the remaining
    // zeros and ones as written; stride 0 is passed through for tightly packed rows.
    run.result = CompressTexture(pixels.data(), byteOrder, width, height, stride, run.data.data(),
                                 0, mipOption, 0, 1, 4, bpp, 0, 0, 0, colourLevels, progress);
    return run;
}

// Every byte is written: two buffers filled differently come out equal.
void ExpectEveryByteWritten(const std::vector<uint8_t>& pixels, int width, int height, int bpp,
                            int mipOption, int colourLevels = 0) {
    // The mode matches PVRTCDataSize's last argument: 0 for 4 bpp, 1 for every other rate passed
    // here.
    const int mode = bpp == 4 ? 0 : 1;
    // The buffer is exactly as large as the format needs for this size and mip setting, so nothing
    // beyond it can be compared.
    const size_t bytes = size_t(PVRTCDataSize(width, height, mipOption != 0, mode));
    // A skipped byte would keep 0x00 in one run and 0xFF in the other, so equal outputs show every
    // byte was written; the result code is only checked for the first run.
    const Result zeros = Compress(pixels, width, height, bpp, mipOption, bytes, 0x00, colourLevels);
    const Result ones = Compress(pixels, width, height, bpp, mipOption, bytes, 0xFF, colourLevels);
    EXPECT_EQ(zeros.result, 0);
    EXPECT_EQ(zeros.data, ones.data);
}

// Level `level` of the data (PVRTCDecompress numbering) shows `colour` in its
// centred area of (width >> (level - 1)) x (height >> (level - 1)).
void ExpectLevelColour(const std::vector<uint8_t>& data, int width, int height, int mode, int level,
                       Pixel colour) {
    // Each failure message is tagged with the level, because several levels are checked from one
    // call site.
    SCOPED_TRACE(testing::Message() << "level " << level);
    const auto rgba = pvrtctest::Decode(data, width, height, level, mode);
    // Halves each side once per level after the first, never below 1, so level 0 and level 1 both
    // give the full size; e.g. 16 x 16 at level 3 gives 16, 8, 4, i.e. 4 x 4.
    int wl = width;
    int hl = height;
    for (int k = 1; k < level; ++k) {
        wl = wl > 1 ? wl / 2 : wl;
        hl = hl > 1 ? hl / 2 : hl;
    }
    // The decoded image is always width x height; a smaller level sits centred in it, e.g. width
    // 16 and wl 4 check columns 6 to 9.
    for (int y = (height - hl) / 2; y < (height - hl) / 2 + hl; ++y) {
        for (int x = (width - wl) / 2; x < (width - wl) / 2 + wl; ++x) {
            // ASSERT_EQ returns from this helper at the first wrong pixel, so a bad level reports
            // one coordinate rather than every pixel.
            ASSERT_EQ(At(rgba, width, x, y), colour) << x << "," << y;
        }
    }
}

const Pixel kRed = {255, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

}  // namespace

// Checks the byte count of a mip chain, the colour coding of its further levels, and the warning
// that drops mip levels for a side that is not a power of two.
TEST(Driver, MipLevelsOfASmallTexture) {
    // 16 x 16: 8 x 8, then three 8 x 8 levels repeating 4 x 4, 2 x 2 and 1 x 1.
    EXPECT_EQ(PVRTCDataSize(16, 16, 1, 0), 256);
    // The top level takes 16 * 16 * 4 / 8 = 128 bytes, and each of the four further levels, stored
    // as 8 x 8, takes 32, giving the 256 above.
    ExpectEveryByteWritten(Picture(16, 16), 16, 16, 4, 1);
    // colourLevels 1 makes each further level come out in a fixed code colour rather than the
    // picture, which is what the loop below checks.
    const Result run = Compress(Picture(16, 16), 16, 16, 4, 1, 256, 0xCD, 1);
    ASSERT_EQ(run.result, 0);
    // Codes 1 to 4 in order: red, green, yellow, blue.
    const Pixel codes[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}, {0, 0, 255, 255}};
    for (int k = 0; k < 4; ++k) {
        // Further level k + 1 is decode level k + 2, because decode level 1 is the top map.
        ExpectLevelColour(run.data, 16, 16, 0, k + 2, codes[k]);
    }

    // 48 x 48 is no power of two: a warning, and the top level only.
    MessageCapture capture;
    // The buffer is sized without mip levels (0 in PVRTCDataSize), yet the call still succeeds,
    // because the mip request is ignored.
    EXPECT_EQ(Compress(Picture(48, 48), 48, 48, 4, 1, size_t(PVRTCDataSize(48, 48, 0, 0))).result,
              0);
    EXPECT_NE(
        capture.Text().find("Warning: Size is not compatible with MIP mapping. Ignoring -m\n"),
        std::string::npos);
    // No "Doing Level" message shows that no further level was compressed.
    EXPECT_EQ(capture.Text().find("Doing Level"), std::string::npos);
}

// Checks the exact message text of a compression with mip levels, and that a null message stream
// writes nothing anywhere.
TEST(Driver, MessagesInOrder) {
    {
        MessageCapture capture;
        ASSERT_EQ(
            Compress(Picture(64, 32), 64, 32, 4, 1, size_t(PVRTCDataSize(64, 32, 1, 0))).result, 0);
        // The longest side, 64, halves six times to 1, hence six further levels; their reported
        // sizes stop shrinking at 8 x 8, as in the stored sizes.
        const std::string expected =
            "\nCompressing data. Please wait...\n\n"
            "Doing \"Punch-Through\" preprocess of top map.....\n"
            "Compressing top map (64 * 32).....\n\n"
            "\nDoing Level 1 (32 x 16).....\n"
            "\nDoing Level 2 (16 x 8).....\n"
            "\nDoing Level 3 (8 x 8).....\n"
            "\nDoing Level 4 (8 x 8).....\n"
            "\nDoing Level 5 (8 x 8).....\n"
            "\nDoing Level 6 (8 x 8).....\n";
        EXPECT_EQ(capture.Text(), expected);
    }
    // Nothing is written while the stream is null: not to the standard streams
    // either, which the messages are flushed with.
    EXPECT_EQ(MessageStream(), nullptr);
    // Both standard streams are captured, so output to either one during the call would show up.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int quiet =
        Compress(Picture(64, 32), 64, 32, 4, 1, size_t(PVRTCDataSize(64, 32, 1, 0))).result;
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

// Textures with a side under 8, or under 16 across at 2 bpp, must still decode to their single
// colour over the whole image, opaque or translucent.
TEST(Driver, TinyTopLevelsAreStoredRepeated) {
    // Channels whose values 4-bit fields widen to, opaque and translucent.
    const Pixel colours[2] = {{255, 140, 0, 255}, {140, 0, 255, 0x88}};
    const struct {
        int width, height, bpp;
    } cases[] = {{4, 4, 4}, {64, 4, 4}, {8, 8, 2}, {16, 4, 2}};
    for (const auto& c : cases) {
        for (const Pixel& colour : colours) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bpp
                                            << " bpp, alpha " << colour[3]);
            const int mode = c.bpp == 4 ? 0 : 1;
            const auto pixels = Flat(c.width, c.height, colour);
            // Without mip levels, so the buffer is just the top map at its stored size.
            ExpectEveryByteWritten(pixels, c.width, c.height, c.bpp, 0);
            const Result run = Compress(pixels, c.width, c.height, c.bpp, 0,
                                        size_t(PVRTCDataSize(c.width, c.height, 0, mode)));
            ASSERT_EQ(run.result, 0);
            // Level 0 checks the full width x height, like level 1.
            ExpectLevelColour(run.data, c.width, c.height, mode, 0, colour);
        }
    }
    // 4 x 4 with mip levels: 96 bytes, its two further levels in their colours.
    EXPECT_EQ(PVRTCDataSize(4, 4, 1, 0), 96);
    ExpectEveryByteWritten(Flat(4, 4, kWhite), 4, 4, 4, 1, 1);
    const Result run = Compress(Flat(4, 4, kWhite), 4, 4, 4, 1, 96, 0xCD, 1);
    ASSERT_EQ(run.result, 0);
    // The first further level carries code 1 (red), the second code 2 (green).
    ExpectLevelColour(run.data, 4, 4, 0, 2, kRed);
    ExpectLevelColour(run.data, 4, 4, 0, 3, Pixel{0, 255, 0, 255});
}

// mipOption 2 takes the further levels from the source pixels, which follow the top map in the
// same buffer, rather than computing them.
TEST(Driver, LevelsFromTheSourceBuffer) {
    // 16 x 16, then four levels at their stored size of 8 x 8, each one colour, in
    // either byte order.
    const Pixel colours[5] = {{255, 140, 0, 255},
                              {0, 0, 255, 255},
                              {140, 255, 0, 255},
                              {0, 140, 255, 255},
                              {255, 255, 255, 136}};
    for (int byteOrder : {1, 0}) {
        SCOPED_TRACE(byteOrder);
        // The source is the 16 x 16 top map (1024 bytes) followed by four 8 x 8 levels of 256
        // bytes each, each level in its own colour.
        std::vector<uint8_t> pixels = Flat(16, 16, colours[0]);
        for (int k = 1; k < 5; ++k) {
            const auto level = Flat(8, 8, colours[k]);
            pixels.insert(pixels.end(), level.begin(), level.end());
        }
        // Byte order 0 expects alpha before the colour channels.
        if (byteOrder == 0) {
            for (size_t i = 0; i < pixels.size(); i += 4) {
                // rotate makes the alpha byte first: R G B A becomes A R G B.
                std::rotate(&pixels[i], &pixels[i + 3], &pixels[i + 4]);  // alpha first
            }
        }
        // 256 bytes is the size of a 16 x 16 chain with four further levels, as in
        // MipLevelsOfASmallTexture.
        const Result run = Compress(pixels, 16, 16, 4, 2, 256, 0xCD, 0, byteOrder);
        ASSERT_EQ(run.result, 0);
        for (int k = 0; k < 5; ++k) {
            ExpectLevelColour(run.data, 16, 16, 0, k + 1, colours[k]);
        }
    }
}

// Checks that the code colours repeat with a period of seven levels.
TEST(Driver, LevelColouringCyclesThroughSevenCodes) {
    // 256 x 8 makes eight further levels.
    const Result run =
        Compress(Picture(256, 8), 256, 8, 4, 1, size_t(PVRTCDataSize(256, 8, 1, 0)), 0xCD, 1);
    ASSERT_EQ(run.result, 0);
    // Decode level 2 is further level 1; further level 8 returns to code 1 after codes 1 to 7.
    ExpectLevelColour(run.data, 256, 8, 0, 2, kRed);    // level 1: code 1
    ExpectLevelColour(run.data, 256, 8, 0, 8, kWhite);  // level 7: code 7
    ExpectLevelColour(run.data, 256, 8, 0, 9, kRed);    // level 8: code 1 again
}

TEST(Driver, ByteOrderAndStride) {
    const int w = 16;
    const int h = 8;
    const auto rgba = Picture(w, h);
    // Alpha first, in rows of 20 pixels.
    std::vector<uint8_t> argb(size_t(20) * 4 * h, 0x5A);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[size_t(y * w + x) * 4];
            uint8_t* q = &argb[size_t(y) * 80 + size_t(x) * 4];
            // Writes A, R, G, B, the order byte order 0 reads.
            q[0] = p[3];
            q[1] = p[0];
            q[2] = p[1];
            q[3] = p[2];
        }
    }
    // 16 * 8 * 4 / 8 = 64 bytes for the top map alone.
    const Result packed = Compress(rgba, w, h, 4, 0, 64);
    // Byte order 0 and a stride of 80 bytes must produce the same data as the packed RGBA picture.
    const Result strided = Compress(argb, w, h, 4, 0, 64, 0xCD, 0, 0, 80);
    EXPECT_EQ(packed.result, 0);
    EXPECT_EQ(packed.data, strided.data);
}

// Checks how pixels of very low alpha are rewritten before compression under each variant, and how
// the neighbour mean is weighted.
TEST(Driver, PunchThroughPreparation) {
    ByteImage* image = AllocateByteImage();
    ASSERT_NE(image, nullptr);
    // The image is refilled on each pass, so the second variant does not see the first one's
    // output.
    for (int variant = 0; variant < 2; ++variant) {
        image->width = 8;
        image->height = 8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // An opaque red background, so any neighbour mean is red.
                image->SetPixel(x, y, ByteColour{{255, 0, 0, 255}});
            }
        }
        // Alpha 3 is rewritten; at the corner the neighbours wrap to the opposite edges, which are
        // red too.
        image->SetPixel(0, 0, ByteColour{{0, 0, 200, 3}});  // its neighbours wrap
        image->SetPixel(5, 5, ByteColour{{0, 90, 0, 4}});   // alpha 4 is kept
        // The second argument selects the variant.
        PrepareTransparentPixels(*image, variant);
        // Variant 0 keeps alpha 0 but takes the neighbours' red; variant 1 clears all four
        // channels.
        const ByteColour expected = variant ? ByteColour{{0, 0, 0, 0}} : ByteColour{{255, 0, 0, 0}};
        EXPECT_EQ(image->Pixel(0, 0), expected) << variant;
        // Alpha 4 is above the rewriting threshold, so this pixel stays as it was.
        EXPECT_EQ(image->Pixel(5, 5), (ByteColour{{0, 90, 0, 4}}));
    }
    // The mean weighs neighbours by distance and alpha: a transparent green
    // neighbour counts 1/256 of an opaque red one.
    image->SetPixel(1, 0, ByteColour{{0, 255, 0, 0}});
    // The corner is made fully transparent again, with the transparent green neighbour at its
    // right.
    image->SetPixel(0, 0, ByteColour{{0, 0, 0, 0}});
    // Restores (5, 5) to the background, so the only non-red neighbour of the corner is the
    // transparent green one.
    image->SetPixel(5, 5, ByteColour{{255, 0, 0, 255}});
    PrepareTransparentPixels(*image, 0);
    const ByteColour p = image->Pixel(0, 0);
    // Alpha stays 0 and red survives, because the transparent green neighbour weighs almost
    // nothing.
    EXPECT_EQ(p.c[3], 0);
    EXPECT_EQ(p.c[0], 255);
    EXPECT_EQ(p.c[1], 0);  // 255 * 12 / (1795 * 256 + 12) rounds to 0
    FreeByteImage(image);
}

// Checks GetProgress on null and on hand-set counters, how a compression resets the record and
// sets its weight, and that freeing it nulls the pointer.
TEST(Driver, ProgressRecord) {
    // A null record reads as no progress.
    EXPECT_EQ(GetProgress(nullptr), 0.0f);
    PVRTCProgress* progress = nullptr;
    CreateProgress(&progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(GetProgress(progress), 0.0f);
    // With total 4 and both counters at 1, progress reads 0.5.
    progress->total = 4;
    progress->firstCounter = 1;
    progress->secondCounter = 1;
    EXPECT_EQ(GetProgress(progress), 0.5f);
    // A value above 1 is held at 1.
    progress->secondCounter = 9;
    EXPECT_EQ(GetProgress(progress), 1.0f);
    // With total 0, a started record reads 1 while firstCounter is nonzero and 0 once firstCounter
    // is 0.
    progress->total = 0;
    progress->started = 1;
    EXPECT_EQ(GetProgress(progress), 1.0f);
    progress->firstCounter = 0;
    EXPECT_EQ(GetProgress(progress), 0.0f);

    // Counters are set to non-zero values before each run to show that the compression resets
    // them.
    for (int mip : {1, 0}) {
        progress->firstCounter = 3;
        progress->started = 1;
        const Result run = Compress(Picture(8, 8), 8, 8, 4, mip,
                                    size_t(PVRTCDataSize(8, 8, mip, 0)), 0xCD, 0, 1, 0, progress);
        EXPECT_EQ(run.result, 0);
        // After a run the record reads 0, whatever it held before.
        EXPECT_EQ(GetProgress(progress), 0.0f);
        // The weight is 4/3 with mip levels and 1 without.
        EXPECT_EQ(progress->weight, mip ? 4.0f / 3.0f : 1.0f);
    }
    // FreeProgress nulls the pointer it is given, and a second call with the null pointer is
    // accepted.
    FreeProgress(&progress);
    EXPECT_EQ(progress, nullptr);
    FreeProgress(&progress);
}

// Refusals return 1: a null output, a width the rate cannot take, and image sides out of range.
TEST(Driver, LevelRefusals) {
    ByteImage* image = AllocateByteImage();
    ASSERT_NE(image, nullptr);
    image->width = 12;
    image->height = 8;
    uint8_t out[64];
    // A null output buffer is refused.
    EXPECT_EQ(CompressLevel(*image, 4, 4, 0, 0, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(CompressLevel(*image, 4, 2, 0, 0, 0, 0, out, nullptr), 1);  // 12 not a multiple of 8
    FreeByteImage(image);
    // Sides the working image cannot hold.
    const std::vector<uint8_t> pixels(16);
    uint8_t data[32];
    // A side of 4097 is refused, and so is a side of 0.
    EXPECT_EQ(
        CompressTexture(pixels.data(), 1, 4097, 1, 0, data, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, nullptr),
        1);
    EXPECT_EQ(
        CompressTexture(pixels.data(), 1, 0, 4, 0, data, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0, nullptr), 1);
}

// EXPECT_EXIT runs the call in a child process that must exit with code 1 and print the message;
// the parentheses are escaped because the message is a regular expression.
TEST(Driver, OneBitPerPixelEndsTheProcess) {
    const auto pixels = Picture(16, 16);
    EXPECT_EXIT(Compress(pixels, 16, 16, 1, 0, 256), testing::ExitedWithCode(1),
                "Exiting! 1bpp not yet implemented \\(OptimiseRegion\\)");
}

// The channel count reaches the block compressor: a picture compressed in the one-
// or two-channel layout (with and without the variant's modes) decodes, read in the
// same layout, close to the picture in its channels.
TEST(Driver, OneAndTwoChannelLayouts) {
    // A grid of whole blocks at both rates, so the output size is simply width * height * bpp / 8.
    const int width = 32;
    const int height = 32;
    for (int channels : {1, 2}) {
        for (int bpp : {4, 2}) {
            for (int variant : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, " << bpp << " bpp, variant " << variant);
                std::vector<uint8_t> pixels;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        // Channel 0 reaches 31 * 7 + 31 * 2 = 279 and wraps once; channel 1 runs
                        // from 220 down to 34 only when two channels are used, and is 0 otherwise.
                        pixels.push_back(uint8_t(x * 7 + y * 2));
                        pixels.push_back(uint8_t(channels == 2 ? 220 - y * 6 : 0));
                        pixels.push_back(0);
                        pixels.push_back(255);
                    }
                }
                // 512 bytes at 4 bpp and 256 at 2 bpp, with no mip levels.
                std::vector<uint8_t> data(size_t(width) * height * bpp / 8, 0xCD);
                // channels, bpp and variant take the positions that Compress keeps at 4, bpp and
                // 0.
                ASSERT_EQ(CompressTexture(pixels.data(), 1, width, height, 0, data.data(), 0, 0, 0,
                                          0, channels, bpp, variant, 0, 0, 0, nullptr),
                          0);
                const auto decoded =
                    pvrtctest::DecodeGeneral(data, variant, channels, bpp, width, height);
                // Only the layout's own channels enter the error; the other channels of the
                // decoded pixels are ignored.
                double sum = 0.0;
                for (int i = 0; i < width * height; ++i) {
                    for (int ch = 0; ch < channels; ++ch) {
                        const double d =
                            double(pixels[size_t(i) * 4 + ch]) - decoded[size_t(i)][ch];
                        sum += d * d;
                    }
                }
                const double mse = sum / (double(width) * height * channels);
                // An exact decode would make the logarithm infinite, so it is given 99 dB instead.
                const double psnr = mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
                // Floors a few dB under what the layouts reach (the picture's channel 0
                // wraps around once; four channels reach 29 and 26 dB on its channels 0
                // and 1 at 4 and 2 bpp).
                const double floor =
                    channels == 1 ? (bpp == 4 ? 38.0 : 29.0) : (bpp == 4 ? 27.0 : 23.0);
                // Strictly above the floor for the layout and rate.
                EXPECT_GT(psnr, floor);
            }
        }
    }
}
