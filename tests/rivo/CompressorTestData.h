// Helpers of the compressor tests: colour words turned into the 8-bit colours the
// decoder widens them to, and small pictures.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "BlockAnalysis.h"
#include "ColourMath.h"
#include "CompressorTypes.h"

namespace compressortest {

// A colour of four 8-bit channels.
inline ByteColour C(int r, int g, int b, int a) {
    return {{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}};
}

inline int Widen5(int v) {
    return (v << 3) | (v >> 2);
}
inline int Widen4To5(int v) {
    return (v << 1) | (v >> 3);
}
inline int Widen3To5(int v) {
    return (v << 2) | (v >> 1);
}

// Colours A and B of a four-channel colour word, as 8-bit values (the published
// layout; with `variant` the opaque flag of both comes from bit 31 and a translucent
// colour B has an odd alpha field).
inline void ColoursOfWord(uint32_t c, int variant, ByteColour* a, ByteColour* b) {
    auto f = [c](int shift, int bits) { return int((c >> shift) & ((1u << bits) - 1)); };
    const bool aOpaque = variant ? (c >> 31) & 1 : (c >> 15) & 1;
    if (aOpaque) {
        *a = {{uint8_t(Widen5(f(10, 5))), uint8_t(Widen5(f(5, 5))),
               uint8_t(Widen5(Widen4To5(f(1, 4)))), 255}};
    } else {
        const int alpha = f(12, 3) * 2;
        *a = {{uint8_t(Widen5(Widen4To5(f(8, 4)))), uint8_t(Widen5(Widen4To5(f(4, 4)))),
               uint8_t(Widen5(Widen3To5(f(1, 3)))), uint8_t((alpha << 4) | alpha)}};
    }
    if ((c >> 31) & 1) {
        *b = {
            {uint8_t(Widen5(f(26, 5))), uint8_t(Widen5(f(21, 5))), uint8_t(Widen5(f(16, 5))), 255}};
    } else {
        const int alpha = f(28, 3) * 2 + (variant ? 1 : 0);
        *b = {{uint8_t(Widen5(Widen4To5(f(24, 4)))), uint8_t(Widen5(Widen4To5(f(20, 4)))),
               uint8_t(Widen5(Widen4To5(f(16, 4)))), uint8_t((alpha << 4) | alpha)}};
    }
}

// A picture in the working image with the records of its level, analysed.
struct TestLevel {
    WorkingImage* image = AllocateWorkingImage();
    LevelParams params{};
    BlockKernels kernels;
    BlockRecords records;

    TestLevel(int width, int height, int bpp, int variant = 0) {
        image->width = width;
        image->height = height;
        params = MakeLevelParams(4, bpp, variant, width, height);
        BuildKernels(params, kernels);
        AllocateBlockRecords(records, params.blocksAcross, params.blocksDown);
    }
    ~TestLevel() {
        FreeBlockRecords(records);
        FreeWorkingImage(image);
    }
    TestLevel(const TestLevel&) = delete;
    TestLevel& operator=(const TestLevel&) = delete;

    template <class F>
    void Fill(F pixelAt) {
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                image->SetPixel(x, y, pixelAt(x, y));
            }
        }
    }
    void Analyse() {
        for (int phase = 0; phase < 2; ++phase) {
            for (int row = 0; row < params.blocksDown; ++row) {
                for (int col = 0; col < params.blocksAcross; ++col) {
                    AnalyseBlock(kernels, phase, *image, params, row, col, records);
                }
            }
        }
    }
};

}  // namespace compressortest
