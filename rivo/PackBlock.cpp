// PackLocalBlock: modulation choice and the two words of a block.
#include "PackBlock.h"

#include <cstdio>
#include <cstdlib>

#include "Evaluate.h"
#include "Quantise.h"
#include "Words.h"

namespace {

uint32_t Field(uint8_t value, int bits, int shift) {
    return (uint32_t(value) >> (8 - bits)) << shift;
}

[[noreturn]] void Exit(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

uint32_t PackColourWord(ByteColour a, ByteColour b, int mode, const LevelParams& params) {
    bool opaqueA = a.c[3] == 255;
    bool opaqueB = b.c[3] == 255;
    if (params.variant) {
        opaqueA = opaqueB = opaqueA && opaqueB;
    }
    uint32_t word = 0;
    if (opaqueA) {
        word |= Field(a.c[0], 5, 10) | Field(a.c[1], 5, 5) | Field(a.c[2], 4, 1) | (1u << 15);
    } else {
        word |=
            Field(a.c[3], 3, 12) | Field(a.c[0], 4, 8) | Field(a.c[1], 4, 4) | Field(a.c[2], 3, 1);
    }
    if (opaqueB) {
        word |= Field(b.c[0], 5, 26) | Field(b.c[1], 5, 21) | Field(b.c[2], 5, 16) | (1u << 31);
    } else {
        word |= Field(b.c[3], 3, 28) | Field(b.c[0], 4, 24) | Field(b.c[1], 4, 20) |
                Field(b.c[2], 4, 16);
    }
    if (params.variant) {
        word &= ~(1u << 15);  // the opaque flags live in bit 31; bit 15 is the hard flag
    }
    // Mode bits: bit 0 for the punch-through and interpolated modes, bit 15 for the
    // hard ones.
    const bool modeBit = IsTwoBppMode(mode) ? Interpolation(mode) != 0 : IsPunchThroughMode(mode);
    if (modeBit) {
        word |= 1u;
    }
    if (IsHardMode(mode)) {
        word |= 1u << 15;
    }
    if (params.channels == 3) {
        word = mode < 4 ? word | (1u << 31) : word & ~(1u << 31);
    }
    return word;
}

int64_t PackLocalBlock(OptimiseScratch& scratch, uint8_t* block, const ByteImage& image,
                       const BlockRecords& records, const LevelParams& params, int row, int col,
                       ByteColour* shown) {
    if (params.bpp == 1) {
        Exit("Exiting! 1BPP mode not yet implemented (PackLocalBlock)\n");
    }
    const BlockRecord& record = records.At(row, col);
    const int mode = record.chosenMode;
    const int ww = params.windowWidth;
    const int bw = params.bw;
    const int bh = params.bh;
    ByteColour* window = scratch.window.data();
    CopyBlockWindow(image, params, row, col, window);

    Representation own = EntryOfMode(record, mode).reps[0];
    MakePairRepresentable(&own.a, &own.b, params.variant);
    Neighbourhood nb;
    GatherNeighbourhood(records, row, col, mode, 0, own, nb);
    for (int k = 0; k < 9; ++k) {
        MakePairRepresentable(&nb.a[k], &nb.b[k], params.variant);
    }
    BlendingRecord* blending = scratch.blending.data();
    CreateBlendingAndUpdateWeights(nb, blending, mode, 0, params);

    uint32_t modulation = 0;
    int64_t total = 0;
    if (params.bpp == 4) {
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                const int k = (bh / 2 + y) * ww + bw / 2 + x;
                ByteColour candidates[8];
                const bool extra = CandidateColours(blending[k], candidates, nb);
                int error;
                int32_t residual[4];
                const int c =
                    ChooseModulation(&error, window[k], candidates, residual, false, extra);
                modulation |= uint32_t(blending[k].valueOf[c] & 3) << (2 * (4 * y + x));
                total += error;
                if (shown != nullptr) {
                    shown[y * bw + x] = candidates[c];
                }
            }
        }
    } else {
        // Every stored pixel of the window chooses as the evaluation does, so that the
        // interpolated pixels of the block see the values their neighbours in the
        // adjacent blocks will take.
        uint8_t chosen[17 * 9];
        uint8_t weights[17 * 9];
        EvaluationStats stats;
        ClearEvaluation(stats);
        EvaluateRepresentation2bpp(blending, window, nb, params, true, stats, chosen, weights);
        const int interpolation = Interpolation(mode);
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                const int k = (bh / 2 + y) * ww + bw / 2 + x;
                const BlendingRecord& r = blending[k];
                ByteColour colour;
                if (r.kind2bpp <= kKindOneBit) {
                    ByteColour candidates[8];
                    CandidateColours(r, candidates, nb);
                    colour = candidates[chosen[k]];
                    const uint32_t value = chosen[k];
                    if (r.kind2bpp == kKindOneBit && value != 0 && value != 3) {
                        std::fputs("ERROR: Unknown modulation result in Eval Cands 2BPP!\n",
                                   stderr);
                        std::fprintf(stderr, "Special case T00 expected 0 or 3 (got %u)\n", value);
                        std::fflush(stderr);
                        std::exit(1);
                    }
                    if (interpolation == 0) {
                        modulation |= (value & 1u) << (8 * y + x);
                    } else {
                        const int slot = 4 * y + x / 2;
                        modulation |= value << (2 * slot);
                    }
                } else {
                    ByteColour mixA;
                    ByteColour mixB;
                    MixedColours(r, nb, &mixA, &mixB);
                    colour = Blend8(mixA, mixB, 8 - weights[k], weights[k]);
                }
                total += Distance2(window[k], colour);
                if (shown != nullptr) {
                    shown[y * bw + x] = colour;
                }
            }
        }
        if (interpolation != 0) {
            // Pixel (0, 0) holds its value in bit 1; bit 0 tells four neighbours
            // (clear) from horizontal and vertical (set). In those, pixel (4, 2) holds
            // its value in bit 21, and bit 20 tells horizontal (clear) from vertical.
            const uint32_t first = (modulation >> 1) & 1u;
            modulation &= ~3u;
            modulation |= first << 1;
            if (interpolation != 1) {
                modulation |= 1u;
                const uint32_t centre = (modulation >> 21) & 1u;
                modulation &= ~(3u << 20);
                modulation |= centre << 21;
                if (interpolation == 3) {
                    modulation |= 1u << 20;
                }
            }
        }
    }

    StoreU32(block, modulation);
    StoreU32(block + 4, PackColourWord(own.a, own.b, mode, params));
    return total;
}
