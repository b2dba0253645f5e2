// Round trips through PVRTCCompress and PVRTCDecompress: exact cases, and floors
// under the PSNR of colour and of alpha for every picture, size, rate and effort.
//
// A floor is the first measurement of the compressor as it stood once all its other
// tests passed, minus 0.3 dB; a floor is lowered only by the repair of a fault,
// with the reason at its row. A measurement that was exact (no error at all) must
// stay exact. Beside the floors each case prints the baseline encoder's PSNR and
// the compressor's at effort 0 and 2, for comparison; those relations are
// reported, not checked.
//
// The cases are split into many suites: each suite runs in a process of its own,
// so that CTest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "RoundTrip.h"

using roundtrip::Picture;
using roundtrip::Quality;

namespace {

constexpr double kExactPsnr = std::numeric_limits<double>::infinity();

struct QualityFloor {
    const char* picture;
    int size;
    int bpp;
    int effort;
    double colour;  // dB, or kExactPsnr
    double alpha;
};

// The colour PSNR counts every pixel, also the invisible colour under alpha 0:
// the compressor gives nearly transparent pixels their neighbours' colour before
// it compresses, so the cut-out's colour figures are low by design (its opaque
// pixels alone come out well above the baseline's).
// clang-format off
const QualityFloor kQualityFloors[] = {
    // picture     size bpp effort colour    alpha
    {"flat",         64, 4, 0, kExactPsnr, kExactPsnr},
    {"flat",         64, 4, 2, kExactPsnr, kExactPsnr},
    {"flat",         64, 2, 0,    34.141, kExactPsnr},
    {"flat",         64, 2, 2,    43.143, kExactPsnr},
    {"flat",        256, 4, 0, kExactPsnr, kExactPsnr},
    {"flat",        256, 4, 2, kExactPsnr, kExactPsnr},
    {"flat",        256, 2, 0,    34.141, kExactPsnr},
    {"flat",        256, 2, 2,    43.143, kExactPsnr},
    {"gradient",     64, 4, 0,    42.170, kExactPsnr},
    {"gradient",     64, 4, 2,    44.323, kExactPsnr},
    {"gradient",     64, 2, 0,    36.342, kExactPsnr},
    {"gradient",     64, 2, 2,    42.060, kExactPsnr},
    {"gradient",    256, 4, 0,    46.758, kExactPsnr},
    {"gradient",    256, 4, 2,    51.082, kExactPsnr},
    {"gradient",    256, 2, 0,    45.463, kExactPsnr},
    {"gradient",    256, 2, 2,    47.857, kExactPsnr},
    {"radial",       64, 4, 0,    45.171, kExactPsnr},
    {"radial",       64, 4, 2,    48.762, kExactPsnr},
    {"radial",       64, 2, 0,    44.288, kExactPsnr},
    {"radial",       64, 2, 2,    46.231, kExactPsnr},
    {"radial",      256, 4, 0,    46.669, kExactPsnr},
    {"radial",      256, 4, 2,    50.724, kExactPsnr},
    {"radial",      256, 2, 0,    47.587, kExactPsnr},
    {"radial",      256, 2, 2,    49.437, kExactPsnr},
    {"shapes",       64, 4, 0,    30.238, kExactPsnr},
    {"shapes",       64, 4, 2,    33.440, kExactPsnr},
    {"shapes",       64, 2, 0,    27.524, kExactPsnr},
    {"shapes",       64, 2, 2,    29.084, kExactPsnr},
    {"shapes",      256, 4, 0,    39.160, kExactPsnr},
    {"shapes",      256, 4, 2,    43.541, kExactPsnr},
    {"shapes",      256, 2, 0,    37.027, kExactPsnr},
    {"shapes",      256, 2, 2,    40.259, kExactPsnr},
    {"noise",        64, 4, 0,    13.243, kExactPsnr},
    {"noise",        64, 4, 2,    13.477, kExactPsnr},
    {"noise",        64, 2, 0,    12.272, kExactPsnr},
    {"noise",        64, 2, 2,    12.380, kExactPsnr},
    {"noise",       256, 4, 0,    13.174, kExactPsnr},
    {"noise",       256, 4, 2,    13.405, kExactPsnr},
    {"noise",       256, 2, 0,    12.213, kExactPsnr},
    {"noise",       256, 2, 2,    12.318, kExactPsnr},
    {"cutout",       64, 4, 0,    11.638,     24.061},
    {"cutout",       64, 4, 2,    11.487,     32.649},
    {"cutout",       64, 2, 0,    11.730,     20.507},
    {"cutout",       64, 2, 2,    11.578,     22.038},
    {"cutout",      256, 4, 0,    17.872,     29.951},
    {"cutout",      256, 4, 2,    17.601,     40.089},
    // Lowered from 27.710 once, with the fix that leaves an emptied residual set out
    // of the starts: the blocks inside the cut-out's ground had started from that
    // set's transparent black, by chance this picture's ground, and now start from
    // their window like every other block (flat transparent areas, which decoded
    // opaque grey, now decode transparent).
    {"cutout",      256, 2, 0,    18.017,     27.180},
    {"cutout",      256, 2, 2,    17.807,     30.253},
    {"alpha_ramp",   64, 4, 0,    33.927,     33.529},
    {"alpha_ramp",   64, 4, 2,    34.458,     35.207},
    {"alpha_ramp",   64, 2, 0,    32.127,     27.041},
    {"alpha_ramp",   64, 2, 2,    32.282,     31.814},
    {"alpha_ramp",  256, 4, 0,    35.737,     37.139},
    {"alpha_ramp",  256, 4, 2,    36.247,     41.619},
    {"alpha_ramp",  256, 2, 0,    35.018,     33.953},
    {"alpha_ramp",  256, 2, 2,    36.531,     38.773},
    {"background",  256, 4, 0,    41.314, kExactPsnr},
    {"background",  256, 4, 2,    49.781, kExactPsnr},
    {"background",  256, 2, 0,    38.860, kExactPsnr},
    {"background",  256, 2, 2,    46.720, kExactPsnr},
};
// clang-format on

const QualityFloor* FindQualityFloor(const std::string& picture, int size, int bpp, int effort) {
    for (const QualityFloor& f : kQualityFloors) {
        if (picture == f.picture && size == f.size && bpp == f.bpp && effort == f.effort) {
            return &f;
        }
    }
    return nullptr;
}

void ExpectAtLeast(double measured, double floor, const char* what) {
    if (floor == kExactPsnr) {
        EXPECT_EQ(measured, kExactPsnr) << what << " was exact";
    } else {
        EXPECT_GE(measured, floor) << what << " fell below its floor";
    }
}

Picture LoadQualityPicture(const std::string& name, int size) {
    Picture picture;
    if (name == "background") {
        const char* root = std::getenv("ENGINE_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/tests/rivo/data/background_512.bmp";
        EXPECT_TRUE(roundtrip::LoadBackgroundCrop(path, size, &picture))
            << "cannot read " << path << " (ENGINE_SOURCE_DIR names the source tree)";
        return picture;
    }
    for (roundtrip::Kind kind : roundtrip::AllKinds()) {
        if (name == roundtrip::KindName(kind)) {
            return roundtrip::MakePicture(kind, size);
        }
    }
    ADD_FAILURE() << "no picture " << name;
    return picture;
}

std::string DecibelsText(double v) {
    if (v == kExactPsnr) {
        return "  exact";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%7.3f", v);
    return text;
}

// Pixels of one colour, red, green, blue, alpha.
Picture FlatRoundTripPicture(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Picture picture;
    picture.name = "flat";
    picture.width = size;
    picture.height = size;
    for (int i = 0; i < size * size; ++i) {
        picture.rgba.insert(picture.rgba.end(), {r, g, b, a});
    }
    return picture;
}

}  // namespace

TEST(PVRTCRoundTrip, ExactCasesAndRepeatability) {
    // Channels the decoder widens 4-bit fields to (14, 3 and 8): held exactly.
    const Picture widened = FlatRoundTripPicture(32, 239, 49, 140, 255);
    // Pure red, given alpha first to PVRTCCompress, comes back red first.
    const Picture red = FlatRoundTripPicture(32, 255, 0, 0, 255);
    const Picture shapes = roundtrip::MakePicture(roundtrip::Kind::Shapes, 32);
    for (int bpp : {4, 2}) {
        for (int effort : {0, 2}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, effort " << effort);
            for (const Picture* flat : {&widened, &red}) {
                const auto data = roundtrip::Compress(*flat, bpp, effort);
                ASSERT_FALSE(data.empty());
                EXPECT_EQ(roundtrip::Decode(data, 32, 32, bpp), flat->rgba);
            }
            const auto first = roundtrip::Compress(shapes, bpp, effort);
            EXPECT_FALSE(first.empty());
            EXPECT_EQ(roundtrip::Compress(shapes, bpp, effort), first);
        }
    }
}

// A transparent area keeps its alpha and its colour. A block whose inner window
// pixels are all transparent has an empty residual set, which is neither a start
// for its colours nor a box to clamp them into (clamped into empty extents they
// came out opaque white at 2 bpp).
TEST(PVRTCRoundTrip, TransparentAreasStayTransparent) {
    const Picture clear = FlatRoundTripPicture(64, 100, 150, 200, 0);
    Picture disc = clear;
    disc.name = "disc";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (std::hypot(x + 0.5 - 32.0, y + 0.5 - 32.0) < 19.2) {
                disc.rgba[(size_t(y) * 64 + x) * 4 + 3] = 255;
            }
        }
    }
    // The disc's alpha PSNR at effort 1 once the empty set was left out, minus 0.3
    // dB (before: 8.5 dB at 2 bpp, 28.4 dB at 4 bpp).
    const double discAlphaFloor[2] = {27.87, 31.55};  // 2 bpp, 4 bpp
    for (int bpp : {2, 4}) {
        SCOPED_TRACE(testing::Message() << bpp << " bpp");
        const auto data = roundtrip::Compress(clear, bpp, 1);
        ASSERT_FALSE(data.empty());
        const auto decoded = roundtrip::Decode(data, 64, 64, bpp);
        int shown = 0;
        for (size_t p = 0; p < decoded.size(); p += 4) {
            shown += decoded[p + 3] != 0;
        }
        EXPECT_EQ(shown, 0) << "pixels decoded with alpha";
        // Translucent colours hold 3 to 5 bits a channel: within one 3-bit step.
        const uint8_t* pixel = &decoded[(size_t(32) * 64 + 63) * 4];
        EXPECT_NEAR(pixel[0], 100, 32);
        EXPECT_NEAR(pixel[1], 150, 32);
        EXPECT_NEAR(pixel[2], 200, 32);
        EXPECT_EQ(pixel[3], 0);

        const Quality q = roundtrip::Measure(
            disc, roundtrip::Decode(roundtrip::Compress(disc, bpp, 1), 64, 64, bpp));
        EXPECT_GE(q.psnrAlpha, discAlphaFloor[bpp == 4]);
    }
}

// The baseline encoder's every pixel shows the nearest of the colours the decoder
// can give it: the pixel's block colours as PVRTCDecompress mixes them, at each
// modulation value (found by decoding the data with every modulation word set to
// one value throughout).
TEST(PVRTCRoundTrip, BaselinePicksTheNearestDecodedValue) {
    auto distance = [](const uint8_t* a, const uint8_t* b) {
        int sum = 0;
        for (int ch = 0; ch < 4; ++ch) {
            sum += (int(a[ch]) - int(b[ch])) * (int(a[ch]) - int(b[ch]));
        }
        return sum;
    };
    for (roundtrip::Kind kind : {roundtrip::Kind::Shapes, roundtrip::Kind::CutOut}) {
        const Picture picture = roundtrip::MakePicture(kind, 64);
        for (int bpp : {4, 2}) {
            SCOPED_TRACE(testing::Message() << picture.name << " at " << bpp << " bpp");
            const auto data = roundtrip::BaselineEncode(picture, bpp);
            ASSERT_EQ(data.size(), size_t(64 * 64 * bpp / 8));
            const auto decoded = roundtrip::Decode(data, 64, 64, bpp);
            // 4 bpp: two bits a pixel, values 0 to 3; 2 bpp: one bit a pixel.
            const std::vector<uint32_t> uniform =
                bpp == 4 ? std::vector<uint32_t>{0x00000000u, 0x55555555u, 0xAAAAAAAAu, 0xFFFFFFFFu}
                         : std::vector<uint32_t>{0x00000000u, 0xFFFFFFFFu};
            std::vector<std::vector<uint8_t>> candidates;
            for (uint32_t word : uniform) {
                std::vector<uint8_t> flat = data;
                for (size_t block = 0; block < flat.size(); block += 8) {
                    for (int i = 0; i < 4; ++i) {
                        flat[block + size_t(i)] = uint8_t(word >> (8 * i));
                    }
                }
                candidates.push_back(roundtrip::Decode(flat, 64, 64, bpp));
            }
            int wrong = 0;
            for (size_t p = 0; p < size_t(64 * 64); ++p) {
                const uint8_t* original = &picture.rgba[p * 4];
                int nearest = std::numeric_limits<int>::max();
                bool shown = false;
                for (const auto& candidate : candidates) {
                    nearest = std::min(nearest, distance(&candidate[p * 4], original));
                    shown = shown ||
                            std::equal(&candidate[p * 4], &candidate[p * 4] + 4, &decoded[p * 4]);
                }
                if (!shown || distance(&decoded[p * 4], original) != nearest) {
                    ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels not at their nearest decoded colour";
        }
    }
}

namespace {

struct QualityCase {
    const char* picture;
    int size;
    int bpp;
};

class PVRTCQuality : public testing::TestWithParam<QualityCase> {};

TEST_P(PVRTCQuality, FloorsHold) {
    const QualityCase c = GetParam();
    const Picture picture = LoadQualityPicture(c.picture, c.size);
    ASSERT_EQ(picture.width, c.size);

    const Quality baseline = roundtrip::Measure(
        picture,
        roundtrip::Decode(roundtrip::BaselineEncode(picture, c.bpp), c.size, c.size, c.bpp));
    std::string row = std::string(c.picture) + " " + std::to_string(c.size) + " " +
                      std::to_string(c.bpp) + "bpp  baseline " + DecibelsText(baseline.psnrColour) +
                      " " + DecibelsText(baseline.psnrAlpha);
    for (int effort : {0, 2}) {
        SCOPED_TRACE(testing::Message()
                     << c.picture << " " << c.size << " at " << c.bpp << " bpp, effort " << effort);
        const std::vector<uint8_t> data = roundtrip::Compress(picture, c.bpp, effort);
        ASSERT_FALSE(data.empty());
        const Quality q =
            roundtrip::Measure(picture, roundtrip::Decode(data, c.size, c.size, c.bpp));
        row += "  effort " + std::to_string(effort) + " " + DecibelsText(q.psnrColour) + " " +
               DecibelsText(q.psnrAlpha);
        const QualityFloor* floor = FindQualityFloor(c.picture, c.size, c.bpp, effort);
        if (floor == nullptr) {
            ADD_FAILURE() << "no floor; measured colour " << DecibelsText(q.psnrColour) << " alpha "
                          << DecibelsText(q.psnrAlpha);
            continue;
        }
        ExpectAtLeast(q.psnrColour, floor->colour, "colour PSNR");
        ExpectAtLeast(q.psnrAlpha, floor->alpha, "alpha PSNR");
    }
    std::printf("%s\n", row.c_str());
    std::fflush(stdout);
}

std::string QualityCaseName(const testing::TestParamInfo<QualityCase>& info) {
    return std::string(info.param.picture) + "_" + std::to_string(info.param.size) + "_" +
           std::to_string(info.param.bpp) + "bpp";
}

std::vector<QualityCase> SmallQualityCases(int bpp) {
    std::vector<QualityCase> cases;
    for (roundtrip::Kind kind : roundtrip::AllKinds()) {
        cases.push_back({roundtrip::KindName(kind), 64, bpp});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Small4Bpp, PVRTCQuality, testing::ValuesIn(SmallQualityCases(4)),
                         QualityCaseName);
INSTANTIATE_TEST_SUITE_P(Small2Bpp, PVRTCQuality, testing::ValuesIn(SmallQualityCases(2)),
                         QualityCaseName);

// At 256 x 256 one suite per picture and rate: the slowest take minutes under the
// sanitizers.
#define QUALITY_SUITE_256(Suite, picture, bpp)                                                     \
    INSTANTIATE_TEST_SUITE_P(Suite, PVRTCQuality, testing::Values(QualityCase{picture, 256, bpp}), \
                             QualityCaseName)

QUALITY_SUITE_256(Flat256At4Bpp, "flat", 4);
QUALITY_SUITE_256(Flat256At2Bpp, "flat", 2);
QUALITY_SUITE_256(Gradient256At4Bpp, "gradient", 4);
QUALITY_SUITE_256(Gradient256At2Bpp, "gradient", 2);
QUALITY_SUITE_256(Radial256At4Bpp, "radial", 4);
QUALITY_SUITE_256(Radial256At2Bpp, "radial", 2);
QUALITY_SUITE_256(Shapes256At4Bpp, "shapes", 4);
QUALITY_SUITE_256(Shapes256At2Bpp, "shapes", 2);
QUALITY_SUITE_256(Noise256At4Bpp, "noise", 4);
QUALITY_SUITE_256(Noise256At2Bpp, "noise", 2);
QUALITY_SUITE_256(CutOut256At4Bpp, "cutout", 4);
QUALITY_SUITE_256(CutOut256At2Bpp, "cutout", 2);
QUALITY_SUITE_256(AlphaRamp256At4Bpp, "alpha_ramp", 4);
QUALITY_SUITE_256(AlphaRamp256At2Bpp, "alpha_ramp", 2);
QUALITY_SUITE_256(Background256At4Bpp, "background", 4);
QUALITY_SUITE_256(Background256At2Bpp, "background", 2);

}  // namespace
