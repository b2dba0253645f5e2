// How the decoder will blend the blocks around one block, modelled per window pixel:
// for a block being optimised, the 3 x 3 blocks around it (its neighbourhood) and,
// for every pixel of its window, a blending record that says which four blocks mix
// there and by which fractions (or which colours of the hard palette it shows), the
// weight of each modulation value, how much the block itself contributes and how
// much the pixel matters. From a record and the neighbourhood's colours come the
// pixel's candidate colours, one per modulation value, in the decoder's arithmetic.
//
// Depends on: CompressorTypes.h.
#pragma once

#include <cstdint>

#include "rivo/CompressorTypes.h"

// The 3 x 3 blocks around a block (index 3 * row + column, the block itself at 4),
// wrapping at the texture's edges: each shows the first representation of the
// entry of its mode.
struct Neighbourhood {
    ByteColour a[9];
    ByteColour b[9];
    int mode[9];
    bool self[9];  // the block itself (a texture one block across or down wraps onto it)
};

// The neighbourhood of block (row, col) tried in `mode`, its neighbours in their
// chosen modes; the trial number's bits 0, 1 and 2 toggle the hard flag of the
// upper-left, upper and left neighbours. The block's own pair is `own`.
void GatherNeighbourhood(const BlockRecords& records, int row, int col, int mode, int trial,
                         const Representation& own, Neighbourhood& out);
// Puts a new pair of the block into every position that is the block itself.
void SetOwnPair(Neighbourhood& nb, ByteColour a, ByteColour b);

// 2 bpp kinds of a pixel.
enum TwoBppKind : int {
    kKindStored = 0,       // a stored 2-bit value
    kKindOneBit = 1,       // a stored value of one effective bit (0 or 3)
    kKindFourAverage = 2,  // the average of the four neighbours
    kKindHorizontal = 3,   // of the left and right neighbours
    kKindVertical = 4,     // of the upper and lower neighbours
};

struct BlendingRecord {
    uint8_t outer;         // on the window's outer ring
    uint8_t palette;       // shows colours of the hard punch-through palette
    uint16_t extraKind;    // 0: no extra candidates; 1 further blends or constants;
                           // 2 further palette entries
    uint8_t punchThrough;  // value 2 is punched through
    uint8_t quadrant;      // neighbourhood index of the top-left block P of the four
    uint8_t fx;            // fractions in eighths (soft, or the hard nearest block)
    uint8_t fy;
    uint8_t paletteEntry[8];  // palette pixels: the colour of each value (0 A of P, 1 B
                              // of P, 2 A of S, 3 B of S, 4 A of Q, 5 B of Q, 6 A of R,
                              // 7 B of R; in the one- and two-channel layouts also 8-14
                              // colours 0 and 1 blended, 15-17 the constants 0, 128, 255)
    uint8_t channels;         // 4, or 1 or 2 for the one- and two-channel layouts
    uint8_t hard;             // the top-left block P of the four carries the hard flag
    uint8_t code[8];          // one- and two-channel punch-through values showing a
                              // constant in channels 0 and 1: 1 for 0, 2 for 128, 3 for 255
    int kind2bpp;             // TwoBppKind
    uint8_t weight[8];        // weight in eighths of each candidate
    uint8_t clearMask[8];     // channels (bit 3 alpha) a punched-through candidate clears
    uint8_t valueOf[8];       // modulation value of each candidate
    int candidateCount;       // 4 (or 8 with extra candidates)
    int neighbourWeight;      // how much the block itself contributes, in 64ths
    int32_t importance;
    int32_t importanceWeighted;  // importance x neighbour weight
    // The soft mixes, split into the part of the neighbours (lanes of their masked
    // channels times their weights in 64ths) and the weight of the block itself.
    uint64_t fixedA;
    uint64_t fixedB;
    uint32_t ownWeight64;
};

// Fills the blending records of every window pixel (rows first) for the block
// tried in `mode` within the neighbourhood's modes and colours: the candidates
// computed from the records are valid while only the block's own pair (SetOwnPair)
// changes. A bit rate of 1 writes a
// message and ends the process.
void CreateBlendingAndUpdateWeights(const Neighbourhood& nb, BlendingRecord* records, int mode,
                                    int trial, const LevelParams& params);

// The colours the pixel can take, one per candidate; returns whether there are
// extra candidates (beyond the first four).
bool CandidateColours(const BlendingRecord& record, ByteColour candidates[8],
                      const Neighbourhood& nb);

// Whether the pixel's candidates change with the block's own pair: a soft mix to
// which the block contributes, or a palette entry of the block itself.
bool CandidatesMoveWithOwnPair(const BlendingRecord& record, const Neighbourhood& nb);

// The mixes of colours A and B at the record's place (in the one- and two-channel
// layouts, a soft mix shows 0 in the channels beyond the layout's and alpha 255).
void MixedColours(const BlendingRecord& record, const Neighbourhood& nb, ByteColour* mixA,
                  ByteColour* mixB);

// The candidate with the least squared error against `pixel`: with `directOnly`
// 0 or 3; otherwise the standard order of comparisons, then the extra candidates 7,
// 4, 5, 6. Writes the error and the residual (pixel minus candidate).
int ChooseModulation(int* error, ByteColour pixel, const ByteColour candidates[8],
                     int32_t residual[4], bool directOnly, bool extra);

// The taps of an importance kernel by its number (s + 3 s') at 4 or 2 bpp; null for
// a number with no kernel.
const int* ImportanceKernel(int bpp, int number);
