// PackLocalBlock: modulation choice and the two words of a block.
#include "rivo/PackBlock.h"

#include <cstdio>
#include <cstdlib>

#include "rivo/Evaluate.h"
#include "rivo/Quantise.h"
#include "rivo/Words.h"

namespace {

uint32_t Field(uint8_t value, int bits, int shift) {
    return (uint32_t(value) >> (8 - bits)) << shift;
}

[[noreturn]] void Exit(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(1);
}

bool IsChannelLayout(const LevelParams& params) {
    return params.channels == 1 || params.channels == 2;
}

// Mode bits: bit 0 for the punch-through and interpolated modes, bit 15 for the
// hard ones.
uint32_t ModeBits(int mode) {
    const bool modeBit = IsTwoBppMode(mode) ? Interpolation(mode) != 0 : IsPunchThroughMode(mode);
    return (modeBit ? 1u : 0u) | (IsHardMode(mode) ? 1u << 15 : 0u);
}

// The colour word of the one- and two-channel layouts: the colours' fields in bits
// 18-31, the 16 extra modulation bits in bits 1-14 and 16-17, then the mode bits.
uint32_t ChannelColourWord(ByteColour a, ByteColour b, int mode, int channels, uint32_t extra) {
    uint32_t word = ((extra & 0x3FFFu) << 1) | (((extra >> 14) & 3u) << 16);
    if (channels == 1) {
        word |= Field(a.c[0], 5, 22) | Field(b.c[0], 5, 27) | Field(a.c[1], 4, 18);
    } else {
        word |= Field(a.c[0], 3, 18) | Field(a.c[1], 3, 21) | Field(b.c[0], 4, 24) |
                Field(b.c[1], 4, 28);
    }
    return word | ModeBits(mode);
}

// The weights of the one- and two-channel values (without the mode bit).
const int kChannelValueWeight[8] = {0, 3, 5, 8, 1, 2, 6, 7};
// The value pairs of a mixed 2 x 2 group code (first, second), by the code's top
// three bits.
const int kGroupPairs[8][2] = {{0, 3}, {0, 2}, {1, 3}, {1, 2}, {3, 0}, {2, 0}, {3, 1}, {2, 1}};

int GroupWeightError(const int chosen[4], const int values[4]) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = kChannelValueWeight[chosen[k]] - kChannelValueWeight[values[k]];
        sum += d * d;
    }
    return sum;
}

// The 6-bit code of a 2 x 2 group (top left, top right, bottom left, bottom right)
// in a one- or two-channel 2 bpp direct block, and the values it gives. Twelve codes
// are tried: the eight that give all four pixels one value, and for each of the four
// pairs of values {0, 3}, {0, 2}, {1, 3}, {1, 2} the mixed code that gives every
// pixel the nearer of the two by weight (the top-left pixel's choice coming first).
// The least squared weight error wins, the first tried on ties. With `trace` the
// result is written to the standard output.
int CodeGroup(const int chosen[4], int values[4], bool trace) {
    int best = -1;
    int bestError = 0;
    auto take = [&](int code, const int v[4]) {
        const int error = GroupWeightError(chosen, v);
        if (best < 0 || error < bestError) {
            best = code;
            bestError = error;
            for (int k = 0; k < 4; ++k) {
                values[k] = v[k];
            }
        }
    };
    for (int i = 0; i < 8; ++i) {
        const int v[4] = {i, i, i, i};
        take(i << 3, v);
    }
    auto distance = [&](int k, int value) {
        return std::abs(kChannelValueWeight[chosen[k]] - kChannelValueWeight[value]);
    };
    for (int pair = 0; pair < 4; ++pair) {
        const int low = kGroupPairs[pair][0];
        const int high = kGroupPairs[pair][1];
        const int i = distance(0, low) <= distance(0, high) ? pair : pair + 4;
        const int first = kGroupPairs[i][0];
        const int second = kGroupPairs[i][1];
        int v[4] = {first, first, first, first};
        int bits = 0;
        for (int k = 1; k < 4; ++k) {
            if (distance(k, second) < distance(k, first)) {
                bits |= 1 << (k - 1);
                v[k] = second;
            }
        }
        // With no pixel on the second value the code would read as a uniform one;
        // that case is the uniform code of `first`, tried above.
        if (bits != 0) {
            take((i << 3) | bits, v);
        }
    }
    if (trace) {
        std::printf(">>> partitionModVals( {%d, %d, %d, %d}, returning %d\n", chosen[0], chosen[1],
                    chosen[2], chosen[3], best);
    }
    return best;
}

// 2 bpp in the one- and two-channel layouts. Every stored pixel of the window
// chooses its value (any of eight in a direct block, whose 2 x 2 groups are then
// coded as that block's own packing codes them; two bits elsewhere); a pixel between
// takes the average of its left and right neighbours or of its upper and lower
// ones, whichever shows it better, the choice in its extra bit (set for upper and
// lower). Writes the modulation word and the extra bits and returns the squared
// error over the block's own pixels.
int64_t PackChannelLayout2bpp(const BlendingRecord* blending, const ByteColour* window,
                              const Neighbourhood& nb, const LevelParams& params, int mode,
                              uint32_t* modulation, uint32_t* extra, ByteColour* shown) {
    const int ww = params.windowWidth;
    const int wh = params.windowHeight;
    const int bw = params.bw;
    const int bh = params.bh;
    int value[17 * 9];
    for (int k = 0; k < ww * wh; ++k) {
        const BlendingRecord& r = blending[k];
        value[k] = -1;
        if (r.kind2bpp > kKindOneBit) {
            continue;
        }
        ByteColour candidates[8];
        const bool more = CandidateColours(r, candidates, nb);
        int error;
        int32_t residual[4];
        value[k] =
            r.valueOf[ChooseModulation(&error, window[k], candidates, residual, false, more)];
    }

    // The 2 x 2 groups of direct blocks that lie wholly in the window (all that the
    // block's own pixels reach), coded; the block's own codes form a stream of 48
    // bits: the modulation word, then the extra bits.
    uint64_t stream = 0;
    for (int j = 0; j + 1 < wh; ++j) {
        const int yb = (j - bh / 2 + bh) % bh;
        for (int i = 0; i + 1 < ww; ++i) {
            const int xb = (i - bw / 2 + bw) % bw;
            const int k = j * ww + i;
            if ((xb & 1) || (yb & 1) || blending[k].kind2bpp != kKindOneBit) {
                continue;
            }
            const int at[4] = {k, k + 1, k + ww, k + ww + 1};
            const int chosen[4] = {value[at[0]], value[at[1]], value[at[2]], value[at[3]]};
            const bool own = i >= bw / 2 && i < bw / 2 + bw && j >= bh / 2 && j < bh / 2 + bh;
            int coded[4];
            const int code = CodeGroup(chosen, coded, own);
            for (int n = 0; n < 4; ++n) {
                value[at[n]] = coded[n];
            }
            if (own) {
                const int group = (yb / 2) * 4 + xb / 2;
                stream |= uint64_t(code) << (6 * group);
            }
        }
    }

    const bool direct = Interpolation(mode) == 0;
    uint32_t word = direct ? uint32_t(stream) : 0;
    uint32_t bits = direct ? uint32_t(stream >> 32) : 0;
    int64_t total = 0;
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            const int k = (bh / 2 + y) * ww + bw / 2 + x;
            const BlendingRecord& r = blending[k];
            const int slot = 4 * y + x / 2;
            ByteColour colour;
            if (value[k] >= 0) {
                ByteColour candidates[8];
                CandidateColours(r, candidates, nb);
                colour = candidates[value[k]];
                if (!direct) {
                    word |= uint32_t(value[k]) << (2 * slot);
                }
            } else {
                auto weightAt = [&](int n) { return int(blending[n].weight[value[n]]); };
                const int across = (weightAt(k - 1) + weightAt(k + 1) + 1) / 2;
                const int upDown = (weightAt(k - ww) + weightAt(k + ww) + 1) / 2;
                ByteColour mixA;
                ByteColour mixB;
                MixedColours(r, nb, &mixA, &mixB);
                const ByteColour horizontal = Blend8(mixA, mixB, 8 - across, across);
                const ByteColour vertical = Blend8(mixA, mixB, 8 - upDown, upDown);
                const bool useVertical =
                    Distance2(window[k], vertical) < Distance2(window[k], horizontal);
                colour = useVertical ? vertical : horizontal;
                if (useVertical) {
                    bits |= 1u << slot;
                }
            }
            total += Distance2(window[k], colour);
            if (shown != nullptr) {
                shown[y * bw + x] = colour;
            }
        }
    }
    *modulation = word;
    *extra = bits;
    return total;
}

}  // namespace

uint32_t PackColourWord(ByteColour a, ByteColour b, int mode, const LevelParams& params,
                        uint32_t extra) {
    if (IsChannelLayout(params)) {
        return ChannelColourWord(a, b, mode, params.channels, extra);
    }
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
    word |= ModeBits(mode);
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
    MakePairRepresentableInLayout(&own.a, &own.b, params.channels, params.variant);
    Neighbourhood nb;
    GatherNeighbourhood(records, row, col, mode, 0, own, nb);
    for (int k = 0; k < 9; ++k) {
        MakePairRepresentableInLayout(&nb.a[k], &nb.b[k], params.channels, params.variant);
    }
    BlendingRecord* blending = scratch.blending.data();
    CreateBlendingAndUpdateWeights(nb, blending, mode, 0, params);

    uint32_t modulation = 0;
    uint32_t extra = 0;  // the third bits of the one- and two-channel layouts
    int64_t total = 0;
    if (params.bpp == 2 && IsChannelLayout(params)) {
        total =
            PackChannelLayout2bpp(blending, window, nb, params, mode, &modulation, &extra, shown);
    } else if (params.bpp == 4) {
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                const int k = (bh / 2 + y) * ww + bw / 2 + x;
                ByteColour candidates[8];
                const bool more = CandidateColours(blending[k], candidates, nb);
                int error;
                int32_t residual[4];
                const int c =
                    ChooseModulation(&error, window[k], candidates, residual, false, more);
                const uint32_t value = blending[k].valueOf[c];
                modulation |= (value & 3u) << (2 * (4 * y + x));
                extra |= ((value >> 2) & 1u) << (4 * y + x);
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
    StoreU32(block + 4, PackColourWord(own.a, own.b, mode, params, extra));
    return total;
}
