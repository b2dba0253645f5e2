// Neighbourhoods, blending records, candidate colours and the modulation choice.
#include "rivo/Blending.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Position tables by window column (4 bpp: 9 entries, 2 bpp: 17) and row (9).
const uint8_t kSoft4[9] = {0, 2, 4, 6, 0, 2, 4, 6, 8};
const uint8_t kHard4[9] = {0, 0, 8, 8, 0, 0, 8, 8, 8};
const uint8_t kOwn4[9] = {0, 2, 4, 6, 8, 6, 4, 2, 0};
const uint8_t kHardOwn4[9] = {0, 0, 8, 8, 8, 8, 0, 0, 0};
const uint8_t kSoft2[17] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8};
const uint8_t kHard2[17] = {0, 0, 0, 0, 8, 8, 8, 8, 0, 0, 0, 0, 8, 8, 8, 8, 8};
const uint8_t kOwn2[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0};
const uint8_t kHardOwn2[17] = {0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0};

const int kKernel4[9][9] = {
    {-32, 8, 28, 64, 127, 64, 28, 8, -32}, {-32, 8, 32, 56, 96, 72, -4, 0, 0},
    {0, 8, 32, 56, 96, 40, 28, 32, 0},     {0, 0, 60, 72, 96, 56, 32, 8, -32},
    {0, 0, 64, 64, 64, 64, 0, 0, 0},       {0, 0, 64, 64, 64, 32, 32, 32, 0},
    {0, 32, 28, 40, 96, 56, 32, 8, 0},     {0, 32, 32, 32, 64, 64, 0, 0, 0},
    {0, 32, 32, 32, 64, 32, 32, 32, 0},
};
const int kKernel2[5][17] = {
    {-24, -6, 7, 9, 12, 23, 29, 48, 80, 48, 29, 23, 12, 9, 7, -6, -24},
    {-24, -6, 6, 10, 16, 22, 26, 38, 56, 42, 35, 33, -4, -1, 1, 0, 0},
    {},
    {0, 0, 1, -1, 28, 33, 35, 42, 56, 38, 26, 22, 16, 10, 6, -6, -24},
    {0, 0, 0, 0, 32, 32, 32, 32, 32, 32, 32, 32, 0, 0, 0, 0, 0},
};

// Four channels at 4 bpp: the hard palette's colour by [y mod 4][x mod 4][value].
const uint8_t kHardPalette[4][4][4] = {
    {{0, 3, 6, 5}, {2, 3, 4, 5}, {0, 1, 6, 7}, {0, 1, 6, 7}},
    {{2, 3, 6, 7}, {2, 3, 6, 5}, {0, 1, 6, 7}, {0, 3, 6, 7}},
    {{0, 1, 4, 5}, {0, 1, 4, 5}, {0, 1, 4, 5}, {0, 1, 4, 5}},
    {{0, 1, 4, 5}, {2, 1, 4, 5}, {0, 1, 6, 7}, {0, 1, 4, 7}},
};
// Palette colour number to the neighbourhood offset of its block within the
// quadrant (P 0, Q 1, R 3, S 4) and whether it is colour B.
const int kPaletteBlock[8] = {0, 0, 4, 4, 1, 1, 3, 3};

const uint8_t kStandardWeights[4] = {0, 3, 5, 8};
const uint8_t kPunchWeights[4] = {0, 4, 4, 8};

// One- and two-channel layouts: every value has three bits. Weights by value
// without and with the colour word's mode bit; with it, values 2, 6 and 7 show a
// constant (codes 1-3) instead of a blend.
const uint8_t kChannelWeights[2][8] = {{0, 3, 5, 8, 1, 2, 6, 7}, {0, 4, 4, 8, 2, 6, 6, 8}};
const uint8_t kChannelCodes[8] = {0, 0, 1, 0, 0, 0, 2, 3};
const uint8_t kChannelConstant[4] = {0, 0, 128, 255};
// Their hard palette by value: 0-7 a colour as above, 8-14 colours 0 and 1 blended
// by kChannelPaletteWeight, 15-17 the constants 0, 128 and 255.
const uint8_t kChannelPaletteCentreColumn[8] = {8, 9, 10, 11, 0, 1, 6, 7};  // x mod 4 = 2
const uint8_t kChannelPaletteCentreRow[8] = {8, 9, 10, 11, 0, 1, 4, 5};     // y mod 4 = 2
const uint8_t kChannelPaletteOther[8] = {0, 1, 4, 5, 6, 7, 2, 3};
const uint8_t kChannelPaletteWeight[7] = {0, 3, 5, 8, 2, 4, 6};

[[noreturn]] void RefuseOneBitPerPixel(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(1);
}

// State of one side of an axis from the hard flags of its two blocks: 0 both soft,
// 1 both hard, 2 one of them (two states at 2 bpp: soft, or any hard).
int SideState(bool first, bool second, int bpp) {
    if (!first && !second) {
        return 0;
    }
    if (bpp == 2) {
        return 1;
    }
    return first && second ? 1 : 2;
}

ByteColour Widened(ByteColour c) {
    ByteColour out;
    for (int ch = 0; ch < 3; ++ch) {
        const int v = c.c[ch] >> 3;
        out.c[ch] = uint8_t((v << 3) | (v >> 2));
    }
    const int a = c.c[3] >> 4;
    out.c[3] = uint8_t((a << 4) | a);
    return out;
}

}  // namespace

const int* ImportanceKernel(int bpp, int number) {
    if (number < 0 || number > 8) {
        return nullptr;
    }
    if (bpp == 4) {
        return kKernel4[number];
    }
    if (number == 2 || number > 4) {
        return nullptr;
    }
    return kKernel2[number];
}

void GatherNeighbourhood(const BlockRecords& records, int row, int col, int mode, int trial,
                         const Representation& own, Neighbourhood& out) {
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            const int k = dy * 3 + dx;
            const int r = (row + dy - 1 + records.down) % records.down;
            const int c = (col + dx - 1 + records.across) % records.across;
            out.self[k] = r == row && c == col;
            if (out.self[k]) {
                out.mode[k] = mode;
                out.a[k] = own.a;
                out.b[k] = own.b;
                continue;
            }
            const BlockRecord& record = records.At(r, c);
            int m = record.chosenMode;
            // Trial bits toggle the upper-left (0), upper (1) and left (3) neighbours.
            if ((k == 0 && (trial & 1)) || (k == 1 && (trial & 2)) || (k == 3 && (trial & 4))) {
                m = ToggleHard(m);
            }
            const ModeEntry& entry = EntryOfMode(record, m);
            out.mode[k] = m;
            out.a[k] = entry.reps[0].a;
            out.b[k] = entry.reps[0].b;
        }
    }
}

void SetOwnPair(Neighbourhood& nb, ByteColour a, ByteColour b) {
    for (int k = 0; k < 9; ++k) {
        if (nb.self[k]) {
            nb.a[k] = a;
            nb.b[k] = b;
        }
    }
}

void CreateBlendingAndUpdateWeights(const Neighbourhood& nb, BlendingRecord* records, int mode,
                                    int trial, const LevelParams& params) {
    (void)mode;
    (void)trial;
    if (params.bpp == 1) {
        RefuseOneBitPerPixel(
            "Exiting! 1bpp not yet implemented (CreateBlendingAndUpdateWeights)\n");
    }
    const bool four = params.bpp == 4;
    const int bw = params.bw;
    const int bh = params.bh;
    const int ww = params.windowWidth;
    const int wh = params.windowHeight;
    const uint8_t* softX = four ? kSoft4 : kSoft2;
    const uint8_t* hardX = four ? kHard4 : kHard2;
    const uint8_t* ownX = four ? kOwn4 : kOwn2;
    const uint8_t* hardOwnX = four ? kHardOwn4 : kHardOwn2;
    // The one- and two-channel layouts give every value a third bit.
    const bool channelLayout = params.channels == 1 || params.channels == 2;
    // The hard flag only exists in the variant's and the one- and two-channel layouts.
    bool hard[9];
    for (int k = 0; k < 9; ++k) {
        hard[k] = (params.variant || channelLayout) && IsHardMode(nb.mode[k]);
    }

    // Importance kernels: each axis by the states of the blocks on its two sides
    // (the tops of the quadrants after the centre, s, and before it, s').
    const int horizontal =
        SideState(hard[1], hard[4], params.bpp) + 3 * SideState(hard[0], hard[3], params.bpp);
    const int vertical =
        SideState(hard[3], hard[4], params.bpp) + 3 * SideState(hard[0], hard[1], params.bpp);
    const int* kernelX = ImportanceKernel(params.bpp, horizontal);
    const int* kernelY = ImportanceKernel(4, vertical);
    // The neighbours' colours as the decoder mixes them, lanes of their 5-bit
    // channels and 4-bit alpha.
    uint64_t maskedA[9];
    uint64_t maskedB[9];
    for (int k = 0; k < 9; ++k) {
        maskedA[k] = ToLanes(nb.a[k]) & kMixPrecisionMask;
        maskedB[k] = ToLanes(nb.b[k]) & kMixPrecisionMask;
    }
    static const uint8_t kIdentity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const uint8_t kTwoBits[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    const uint8_t* valueOf = channelLayout ? kIdentity : kTwoBits;

    // The block holding each column's pixels (0, 1, 2) and their column within it,
    // once for every row (windows are at most 2 x 8 + 1 pixels wide).
    constexpr int kMaxWindowWidth = 17;
    int holderColumn[kMaxWindowWidth];
    int columnInBlock[kMaxWindowWidth];
    for (int i = 0; i < ww; ++i) {
        holderColumn[i] = (i - bw / 2 + bw) / bw;
        columnInBlock[i] = (i - bw / 2 + bw) % bw;
    }

    for (int j = 0; j < wh; ++j) {
        const int qy = j < bh ? 0 : 1;
        const int cy = (j - bh / 2 + bh) / bh;  // 0, 1, 2: the block holding the pixel
        const int yb = (j - bh / 2 + bh) % bh;  // its row within that block
        for (int i = 0; i < ww; ++i) {
            BlendingRecord& r = records[size_t(j) * ww + i];
            const int qx = i < bw ? 0 : 1;
            const int cx = holderColumn[i];
            const int xb = columnInBlock[i];
            const int p = qy * 3 + qx;
            const int holder = cy * 3 + cx;
            const int holderMode = nb.mode[holder];
            const bool hardHere = hard[p];

            r.outer = i == 0 || j == 0 || i == ww - 1 || j == wh - 1;
            r.quadrant = uint8_t(p);
            r.fx = hardHere ? hardX[i] : softX[i];
            r.fy = hardHere ? kHard4[j] : kSoft4[j];
            r.extraKind = 0;
            r.palette = 0;
            r.punchThrough = 0;
            r.kind2bpp = kKindStored;
            r.candidateCount = 4;
            r.channels = uint8_t(channelLayout ? params.channels : 4);
            r.hard = hardHere;
            std::memcpy(r.valueOf, valueOf, sizeof r.valueOf);
            std::memset(r.clearMask, 0, sizeof r.clearMask);
            std::memset(r.code, 0, sizeof r.code);
            r.neighbourWeight = hardHere ? hardOwnX[i] * kHardOwn4[j] : ownX[i] * kOwn4[j];

            if (four && channelLayout) {
                // Values 4-7 are further candidates: more blends, the constants of
                // the punch-through weights, or more palette colours.
                const bool centre = xb == 2 && yb == 2;
                const bool punchThrough = IsPunchThroughMode(holderMode);
                r.candidateCount = 8;
                if (hardHere && !centre && punchThrough) {
                    r.palette = 1;
                    r.extraKind = 2;
                    r.neighbourWeight = 64;
                    const uint8_t* table = xb == 2   ? kChannelPaletteCentreColumn
                                           : yb == 2 ? kChannelPaletteCentreRow
                                                     : kChannelPaletteOther;
                    for (int v = 0; v < 8; ++v) {
                        const int entry = table[v];
                        r.paletteEntry[v] = uint8_t(entry);
                        r.weight[v] = entry < 8    ? ((entry & 1) ? 8 : 0)
                                      : entry < 15 ? kChannelPaletteWeight[entry - 8]
                                                   : 0;
                    }
                } else {
                    // A hard centre blends by the weights of mode bit 0.
                    const int withModeBit = punchThrough && !hardHere ? 1 : 0;
                    r.extraKind = 1;
                    for (int v = 0; v < 8; ++v) {
                        r.weight[v] = kChannelWeights[withModeBit][v];
                        r.code[v] = withModeBit ? kChannelCodes[v] : 0;
                    }
                }
            } else if (four) {
                const bool centre = xb == 2 && yb == 2;
                if (hardHere && !centre && IsPunchThroughMode(holderMode)) {
                    r.palette = 1;
                    r.neighbourWeight = 64;
                    for (int v = 0; v < 4; ++v) {
                        r.paletteEntry[v] = kHardPalette[yb][xb][v];
                        r.weight[v] = (r.paletteEntry[v] & 1) ? 8 : 0;
                    }
                } else if (!hardHere && IsPunchThroughMode(holderMode)) {
                    r.punchThrough = 1;
                    for (int v = 0; v < 4; ++v) {
                        r.weight[v] = kPunchWeights[v];
                    }
                    r.clearMask[2] = params.variant ? 0xF : 0x8;
                } else {
                    for (int v = 0; v < 4; ++v) {
                        r.weight[v] = kStandardWeights[v];
                    }
                }
            } else {
                for (int v = 0; v < 4; ++v) {
                    r.weight[v] = kStandardWeights[v];
                }
                const int interpolation = Interpolation(holderMode);
                if (interpolation == 0) {
                    // Direct: 0 or 3, or in the one- and two-channel layouts any of
                    // eight values (as their groups of 2 x 2 pixels allow).
                    r.kind2bpp = kKindOneBit;
                    if (channelLayout) {
                        r.candidateCount = 8;
                        r.extraKind = 1;
                        for (int v = 0; v < 8; ++v) {
                            r.weight[v] = kChannelWeights[0][v];
                        }
                    }
                } else if (((xb + yb) & 1) == 0) {
                    // The one- and two-channel layouts store two full bits everywhere.
                    const bool oneBit =
                        !channelLayout &&
                        ((xb == 0 && yb == 0) || (xb == 4 && yb == 2 && interpolation != 1));
                    r.kind2bpp = oneBit ? kKindOneBit : kKindStored;
                } else {
                    r.kind2bpp = interpolation == 1   ? kKindFourAverage
                                 : interpolation == 2 ? kKindHorizontal
                                                      : kKindVertical;
                }
            }

            // Weights in 64ths of P, Q, R and S in the soft mix.
            const int coef[4] = {(8 - r.fx) * (8 - r.fy), r.fx * (8 - r.fy), (8 - r.fx) * r.fy,
                                 r.fx * r.fy};
            const int offset[4] = {0, 1, 3, 4};
            r.fixedA = r.fixedB = 0;
            r.ownWeight64 = 0;
            for (int q = 0; q < 4; ++q) {
                const int block = p + offset[q];
                if (nb.self[block]) {
                    r.ownWeight64 += uint32_t(coef[q]);
                } else {
                    r.fixedA += uint64_t(coef[q]) * maskedA[block];
                    r.fixedB += uint64_t(coef[q]) * maskedB[block];
                }
            }

            const int tapX = kernelX != nullptr ? kernelX[i] : 0;
            const int tapY = kernelY != nullptr ? kernelY[j] : 0;
            r.importance = tapX * tapY / 16;
            r.importanceWeighted = r.importance * r.neighbourWeight;
        }
    }
}

namespace {

// A soft mix of the one- and two-channel layouts: the channels beyond the layout's
// are 0 and alpha is 255.
constexpr uint64_t kAlphaLane255 = uint64_t(255) << 48;
constexpr uint64_t kChannelLanes[3] = {0, 0x000000000000FFFFull, 0x00000000FFFFFFFFull};

void MixLanes(const BlendingRecord& record, const Neighbourhood& nb, uint64_t* mixA,
              uint64_t* mixB) {
    const uint64_t own = record.ownWeight64;
    *mixA = WidenMixLanes(record.fixedA + own * (ToLanes(nb.a[4]) & kMixPrecisionMask));
    *mixB = WidenMixLanes(record.fixedB + own * (ToLanes(nb.b[4]) & kMixPrecisionMask));
    if (record.channels < 4 && !record.hard) {
        *mixA = (*mixA & kChannelLanes[record.channels]) | kAlphaLane255;
        *mixB = (*mixB & kChannelLanes[record.channels]) | kAlphaLane255;
    }
}

// The palette colours of the one- and two-channel layouts: channel 0 (and 1) of a
// colour, a blend of colours 0 and 1 or a constant; channel 2 is 0, and alpha 0
// with two channels, 255 with one (channel 1 then 0).
void ChannelPaletteColours(const BlendingRecord& record, ByteColour candidates[8],
                           const Neighbourhood& nb) {
    const ByteColour first = Widened(nb.a[record.quadrant]);
    const ByteColour second = Widened(nb.b[record.quadrant]);
    const bool two = record.channels == 2;
    for (int v = 0; v < 8; ++v) {
        const int entry = record.paletteEntry[v];
        int c[2];
        if (entry < 8) {
            const int block = record.quadrant + kPaletteBlock[entry];
            const ByteColour colour = Widened((entry & 1) ? nb.b[block] : nb.a[block]);
            c[0] = colour.c[0];
            c[1] = colour.c[1];
        } else if (entry < 15) {
            const int w = kChannelPaletteWeight[entry - 8];
            for (int ch = 0; ch < 2; ++ch) {
                c[ch] = (first.c[ch] * 8 + (second.c[ch] - first.c[ch]) * w) >> 3;
            }
        } else {
            c[0] = c[1] = kChannelConstant[entry - 14];
        }
        candidates[v] = {{uint8_t(c[0]), uint8_t(two ? c[1] : 0), 0, uint8_t(two ? 0 : 255)}};
    }
}

}  // namespace

void MixedColours(const BlendingRecord& record, const Neighbourhood& nb, ByteColour* mixA,
                  ByteColour* mixB) {
    uint64_t a;
    uint64_t b;
    MixLanes(record, nb, &a, &b);
    *mixA = FromLanes(a);
    *mixB = FromLanes(b);
}

bool CandidatesMoveWithOwnPair(const BlendingRecord& record, const Neighbourhood& nb) {
    if (!record.palette) {
        return record.ownWeight64 != 0;
    }
    const int entries = record.channels < 4 ? 8 : 4;
    for (int v = 0; v < entries; ++v) {
        const int entry = record.paletteEntry[v];
        if (entry < 8 && nb.self[record.quadrant + kPaletteBlock[entry]]) {
            return true;
        }
    }
    // The blends of the one- and two-channel palettes take colours 0 and 1 of the
    // quadrant's first block.
    return record.channels < 4 && nb.self[record.quadrant];
}

bool CandidateColours(const BlendingRecord& record, ByteColour candidates[8],
                      const Neighbourhood& nb) {
    if (record.palette && record.channels < 4) {
        ChannelPaletteColours(record, candidates, nb);
        return true;
    }
    if (record.palette) {
        for (int v = 0; v < 4; ++v) {
            const int entry = record.paletteEntry[v];
            const int block = record.quadrant + kPaletteBlock[entry];
            candidates[v] = Widened((entry & 1) ? nb.b[block] : nb.a[block]);
        }
        return false;
    }
    uint64_t mixA;
    uint64_t mixB;
    MixLanes(record, nb, &mixA, &mixB);
    for (int v = 0; v < record.candidateCount; ++v) {
        if (record.code[v]) {
            const uint8_t k = kChannelConstant[record.code[v]];
            candidates[v] = {{k, k, 0, 255}};
            continue;
        }
        uint64_t c = BlendLanes(mixA, mixB, record.weight[v]);
        if (record.clearMask[v]) {
            for (int ch = 0; ch < 4; ++ch) {
                if ((record.clearMask[v] >> ch) & 1) {
                    c &= ~(uint64_t(0xFFFF) << (16 * ch));
                }
            }
        }
        candidates[v] = FromLanes(c);
    }
    return record.candidateCount > 4;
}

int ChooseModulation(int* error, ByteColour pixel, const ByteColour candidates[8],
                     int32_t residual[4], bool directOnly, bool extra) {
    int e[8];
    const int count = extra ? 8 : 4;
    for (int k = 0; k < count; ++k) {
        e[k] = Distance2(pixel, candidates[k]);
    }
    int chosen;
    if (directOnly) {
        chosen = e[0] < e[3] ? 0 : 3;
    } else if (e[3] < e[0] && e[3] < e[1] && e[3] < e[2]) {
        chosen = 3;
    } else if (e[0] < e[1] && e[0] < e[2]) {
        chosen = 0;
    } else if (e[1] < e[2]) {
        chosen = 1;
    } else {
        chosen = 2;
    }
    if (extra && !directOnly) {
        const int standardBest = std::min(std::min(e[0], e[1]), std::min(e[2], e[3]));
        static const int kOrder[4] = {7, 4, 5, 6};
        for (int n = 0; n < 4; ++n) {
            const int k = kOrder[n];
            bool below = e[k] < standardBest;
            for (int m = n + 1; m < 4 && below; ++m) {
                below = e[k] < e[kOrder[m]];
            }
            if (below) {
                chosen = k;
                break;
            }
        }
    }
    *error = e[chosen];
    Differences(pixel, candidates[chosen], residual);
    return chosen;
}
