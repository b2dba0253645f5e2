// How the compressor turns colours into colours the block format holds exactly.
//
// Colour A holds red and green in 5 bits and blue in 4 when opaque, 4, 4 and 3 bits
// when translucent; colour B 5, 5, 5 and 4, 4, 4. A translucent colour holds a 3-bit
// alpha a as the 8-bit (2a << 4) | 2a, or, for colour B under the variant flag,
// (2a + 1) << 4 | (2a + 1). Every value is kept as the 8-bit value the decoder
// widens it to; alpha 255 means the opaque form.
//
// Depends on: ColourMath.h.
#pragma once

#include "rivo/ColourMath.h"

// The nearest 8-bit value a `bits`-bit channel (3, 4 or 5) widens to; a tie goes to
// the upper candidate only with `preferUpper`.
int QuantiseChannel(float value, int bits, bool preferUpper);
// The nearest of the two translucent alphas around `value` (4-bit codes with the
// given low bit) and 255; ties go to the upper candidate and to 255.
int QuantiseAlpha(float value, int lowBit);

// The nearest translucent alpha to `value` (never the opaque form; codes with the
// given low bit), ties to the upper value.
int QuantiseTranslucentAlpha(float value, int lowBit);

// The field depths of a colour slot: channels 0, 1, 2.
void ChannelDepths(bool colourB, bool opaque, int depths[3]);

// The colour as the block format would hold it in slot A or B, in the opaque or
// translucent form: each channel cut to its depth and widened again (under the
// variant flag a translucent colour B has an odd alpha code).
ByteColour MakeRepresentable(ByteColour colour, bool colourB, bool opaque, int variant);
// Both colours of a pair made representable: each in the opaque form when its alpha
// is 255, except that under the variant flag both are translucent unless both are
// opaque.
void MakePairRepresentable(ByteColour* a, ByteColour* b, int variant);
// A pair made representable in the layout of `channels`: four (and three) as above;
// one channel holds channel 0 in 5 bits in each colour and one 4-bit channel 1 that
// both share (the even 5-bit values), channel 2 is 0 and alpha 255; two channels
// hold channels 0 and 1 in 3 bits in colour A and 4 bits in colour B, channels 2
// and 3 are 0.
void MakePairRepresentableInLayout(ByteColour* a, ByteColour* b, int channels, int variant);

// Two float colours as a pair the format holds: the forms chosen by the alphas,
// then one colour, an extended pair or each channel on its own, by the distance
// between the two.
void QuantisePair(const FloatColour& a, const FloatColour& b, int variant, ByteColour* outA,
                  ByteColour* outB);

enum WeightsKind : int { kStandardWeights = 0, kPunchThroughWeights = 1 };

// The best pair showing one colour through the pair tables: `which` 0 takes the
// first form (any pair of the depths), 1 the second (colour A at or below colour B,
// at most one code apart where the depths are equal). Returns the modulation value
// that shows the colour (0 or 3 for a pure case, 1 or 2 for a blend).
int QuantiseSingleColour(ByteColour colour, int weightsKind, int variant, int which,
                         ByteColour* outA, ByteColour* outB);

// One colour shown through the pair tables (first form), the two results exchanged
// when that fits the colours a and b better and both are held unchanged in the
// other slot.
void QuantiseAsOneColour(ByteColour colour, int weightsKind, int variant, const FloatColour& a,
                         const FloatColour& b, ByteColour* outA, ByteColour* outB);

// ---- Pair tables ----

enum PairTableKind : int {
    kPairKind55 = 0,         // opaque red and green
    kPairKind45 = 1,         // opaque blue
    kPairKind44 = 2,         // translucent red and green
    kPairKind34 = 3,         // translucent blue
    kPairKind35 = 4,         // a deeper colour B for retries
    kPairKindAlpha = 5,      // translucent alpha
    kPairKindAlphaOddB = 6,  // translucent alpha, colour B odd (variant)
};

// One case of a table entry: the squared error (capped at 255) of the decoded
// value floor((a * (8 - w) + b * w) / 8) against the target, and the pair.
struct PairCase {
    uint8_t error;
    uint8_t a;
    uint8_t b;
};

// The weight in eighths of each case: cases 0 and 4 show one value at weight 0 and
// 8, cases 1, 2, 3 blend at 3, 4, 5 eighths and 5, 6, 7 likewise in the second form.
extern const int kPairCaseWeight[8];

// Case `which` for the 8-bit target of a kind. The tables are built once, on first
// use, and shared read-only.
const PairCase& PairTableCase(int kind, int target, int which);
// The 8-bit values colour A and colour B of a kind can take.
void PairKindValues(int kind, bool colourB, int values[32], int* count);
