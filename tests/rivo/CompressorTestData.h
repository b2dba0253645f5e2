// Helpers of the compressor tests: colour words turned into the 8-bit colours the
// decoder widens them to, and small pictures.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "rivo/BlockAnalysis.h"
#include "rivo/ColourMath.h"
#include "rivo/CompressorTypes.h"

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

// Colours A and B of a colour word of the one- (`channels` 1) or two-channel layout,
// as 8-bit values: one channel holds channel 0 of each colour in bits 22-26 and
// 27-31 and a shared channel 1 (a 4-bit field doubled) in bits 18-21, alpha 255;
// two channels hold channels 0 and 1 of A in 3 bits (18-20, 21-23) and of B in 4
// bits (24-27, 28-31), alpha 0.
inline void ColoursOfChannelWord(uint32_t c, int channels, ByteColour* a, ByteColour* b) {
    auto f = [c](int shift, int bits) { return int((c >> shift) & ((1u << bits) - 1)); };
    if (channels == 1) {
        const uint8_t shared = uint8_t(Widen5(f(18, 4) * 2));
        *a = {{uint8_t(Widen5(f(22, 5))), shared, 0, 255}};
        *b = {{uint8_t(Widen5(f(27, 5))), shared, 0, 255}};
        return;
    }
    *a = {{uint8_t(Widen5(Widen3To5(f(18, 3)))), uint8_t(Widen5(Widen3To5(f(21, 3)))), 0, 0}};
    *b = {{uint8_t(Widen5(Widen4To5(f(24, 4)))), uint8_t(Widen5(Widen4To5(f(28, 4)))), 0, 0}};
}

// A picture in the working image with the records of its level, analysed.
struct TestLevel {
    ByteImage* image = AllocateByteImage();
    LevelParams params{};
    BlockKernels kernels;
    BlockRecords records;

    TestLevel(int width, int height, int bpp, int variant = 0, int channels = 4) {
        image->width = width;
        image->height = height;
        params = MakeLevelParams(channels, bpp, variant, width, height);
        BuildKernels(params, kernels);
        AllocateBlockRecords(records, params.blocksAcross, params.blocksDown);
    }
    ~TestLevel() {
        FreeBlockRecords(records);
        FreeByteImage(image);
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
