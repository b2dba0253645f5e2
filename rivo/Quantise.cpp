// Quantisation of channels, alphas, colour pairs and single colours.
#include "rivo/Quantise.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Weight in eighths of colour B for each pair-table case, indexed by case. Cases 5 to 7 repeat the
// weights of 1 to 3, and BuildKind limits them to the second-form pairs.
const int kPairCaseWeight[8] = {0, 3, 4, 5, 8, 3, 4, 5};

namespace {

// A `bits`-bit colour code widened as the decoder widens it: to 5 bits, then to 8.
constexpr int WidenCode(int code, int bits) {
    // A 5-bit code passes through unchanged; only 4- and 3-bit codes get their top bits copied
    // into the new low bits.
    int v5 = code;
    if (bits == 4) {
        // Example: 4-bit code 9 gives (18 | 1) = 19, and the return line widens that to (152 | 4)
        // = 156.
        v5 = (code << 1) | (code >> 3);
    } else if (bits == 3) {
        v5 = (code << 2) | (code >> 1);
    }
    // The top 3 bits fill the low 3 bits, so code 0 widens to 0 and the largest code of any depth
    // widens to 255.
    return (v5 << 3) | (v5 >> 2);
}

// WidenCode of every code of 3, 4 and 5 bits, by [bits - 3][code].
struct WidenedCodes {
    // Each row has room for 32 codes; the 3- and 4-bit rows fill only their first 8 and 16
    // entries.
    uint8_t of[3][32] = {};
    constexpr WidenedCodes() {
        for (int bits = 3; bits <= 5; ++bits) {
            for (int code = 0; code < (1 << bits); ++code) {
                of[bits - 3][code] = uint8_t(WidenCode(code, bits));
            }
        }
    }
};
// Built at compile time, so the scalar path reads widened values from a table instead of shifting.
constexpr WidenedCodes kWidened;

// The 4-bit value 2 * code3 + oddB is repeated in both nibbles. Example: code 3 with oddB 1 gives
// 7, which becomes 0x77 = 119.
int TranslucentAlphaValue(int code3, int oddB) {
    const int v = code3 * 2 + oddB;
    return (v << 4) | v;
}

}  // namespace

// Tries all eight codes in ascending order. Because the test is <=, a tie goes to the later,
// larger value. Example: value 25.5 with low bit 0 lies between 0 and 34, and 34 is 8.5 away, so
// it wins.
int QuantiseTranslucentAlpha(float value, int lowBit) {
    int best = TranslucentAlphaValue(0, lowBit);
    for (int a = 1; a < 8; ++a) {
        const int v = TranslucentAlphaValue(a, lowBit);
        if (std::fabs(float(v) - value) <= std::fabs(float(best) - value)) {
            best = v;
        }
    }
    return best;
}

namespace {

// The squared distance covers all four channels, alpha included, so it also compares the alpha
// that each form gives.
float Distance2(const FloatColour& x, ByteColour y) {
    float sum = 0.0f;
    for (int ch = 0; ch < 4; ++ch) {
        const float d = x.c[ch] - float(y.c[ch]);
        sum += d * d;
    }
    return sum;
}

// QuantiseChannel given the value's quotient by 255 (in single precision);
// QuantiseLanes below repeats these operations for three channels at once.
inline int QuantiseChannelOf(float value, float quotient, int bits, bool preferUpper) {
    // The limits return at once: 0 and 255 are the widened values of the smallest and largest
    // codes at every depth.
    if (value <= 0.0f) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    const int top = (1 << bits) - 1;
    // The product is positive here, so truncation is its floor.
    int e = int(quotient * float(top));
    // The clamp keeps e + 1 a valid code, so the upper candidate can always be read.
    if (e >= top) {
        e = top - 1;
    }
    const uint8_t* widened = kWidened.of[bits - 3];
    const int lower = widened[e];
    const int upper = widened[e + 1];
    const float dl = value - float(lower);
    const float du = float(upper) - value;
    if (du < dl || (du == dl && preferUpper)) {
        return upper;
    }
    return lower;
}

}  // namespace

// The quotient is formed here exactly as QuantiseLanes forms it, so scalar and vector results
// agree bit for bit.
int QuantiseChannel(float value, int bits, bool preferUpper) {
    return QuantiseChannelOf(value, value / 255.0f, bits, preferUpper);
}

int QuantiseAlpha(float value, int lowBit) {
    if (value <= 0.0f) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    // The quotient is positive here, so truncation is its floor.
    const int code = (int(value / 255.0f * 15.0f) & ~1) | (lowBit & 1);
    const int lower = code | (code << 4);
    // Adding 34 = 2 * 17 moves to the next code with the same parity. In the example, lower is 68
    // and upper is 102.
    const int upper = lower + 34;
    const float dl = std::fabs(value - float(lower));
    const float du = std::fabs(float(upper) - value);
    const float dt = 255.0f - value;
    // 255 wins every tie, and the upper value beats the lower on a tie. In the example the
    // distances are 32, 2 and 155, so 102 is returned.
    if (dt <= dl && dt <= du) {
        return 255;
    }
    return du <= dl ? upper : lower;
}

// In colour A, channel 2 is one bit shallower than channels 0 and 1; in colour B all three share
// one depth.
void ChannelDepths(bool colourB, bool opaque, int depths[3]) {
    if (opaque) {
        depths[0] = depths[1] = 5;
        depths[2] = colourB ? 5 : 4;
    } else {
        depths[0] = depths[1] = 4;
        depths[2] = colourB ? 4 : 3;
    }
}

// The channels are truncated to their top bits, not rounded, before being widened. Example: 200 at
// 4 bits gives code 12, which widens to 206.
ByteColour MakeRepresentable(ByteColour colour, bool colourB, bool opaque, int variant) {
    int depths[3];
    ChannelDepths(colourB, opaque, depths);
    ByteColour out;
    for (int ch = 0; ch < 3; ++ch) {
        out.c[ch] = uint8_t(WidenCode(colour.c[ch] >> (8 - depths[ch]), depths[ch]));
    }
    out.c[3] =
        opaque ? 255 : uint8_t(TranslucentAlphaValue(colour.c[3] >> 5, colourB && variant ? 1 : 0));
    return out;
}

void MakePairRepresentable(ByteColour* a, ByteColour* b, int variant) {
    bool opaqueA = a->c[3] == 255;
    bool opaqueB = b->c[3] == 255;
    if (variant) {
        // Under the variant flag the two colours must share a form, so one translucent colour
        // makes both translucent.
        opaqueA = opaqueB = opaqueA && opaqueB;
    }
    *a = MakeRepresentable(*a, false, opaqueA, variant);
    *b = MakeRepresentable(*b, true, opaqueB, variant);
}

void MakePairRepresentableInLayout(ByteColour* a, ByteColour* b, int channels, int variant) {
    if (channels == 1) {
        // The shared channel 1: the even 5-bit value nearest the two colours' mean.
        const int mean = (a->c[1] + b->c[1] + 1) / 2;
        int shared = 0;
        for (int code = 1; code < 16; ++code) {
            const int v = WidenCode(2 * code, 5);
            // The strict < keeps the smaller code on a tie. Example: a mean of 100 picks code 6,
            // whose value 2 * 6 = 12 widens to 99.
            if (std::abs(v - mean) < std::abs(WidenCode(2 * shared, 5) - mean)) {
                shared = code;
            }
        }
        const uint8_t one = uint8_t(WidenCode(2 * shared, 5));
        *a = {{uint8_t(QuantiseChannel(a->c[0], 5, false)), one, 0, 255}};
        *b = {{uint8_t(QuantiseChannel(b->c[0], 5, false)), one, 0, 255}};
        return;
    }
    // In the two-channel layout, channels 2 and 3 become 0, so alpha is 0 here, not 255.
    if (channels == 2) {
        *a = {{uint8_t(QuantiseChannel(a->c[0], 3, false)),
               uint8_t(QuantiseChannel(a->c[1], 3, false)), 0, 0}};
        *b = {{uint8_t(QuantiseChannel(b->c[0], 4, false)),
               uint8_t(QuantiseChannel(b->c[1], 4, false)), 0, 0}};
        return;
    }
    // Any other channel count is handled as the four-channel layout.
    MakePairRepresentable(a, b, variant);
}

namespace {

// The translucent or opaque form of each colour from the alphas.
struct PairForms {
    // The forms decide which depths QuantiseApart uses for each colour.
    bool opaqueA;
    bool opaqueB;
    int alphaA;
    int alphaB;
};

PairForms ChooseForms(const FloatColour& a, const FloatColour& b, int variant) {
    PairForms f{true, true, 255, 255};
    // When both alphas are at least 253, both colours are taken as opaque without quantising
    // alpha.
    if (a.c[3] >= 253.0f && b.c[3] >= 253.0f) {
        return f;
    }
    const int lowB = variant ? 1 : 0;
    // QuantiseAlpha decides whether 255 is the nearest choice; a colour is opaque only when it is.
    f.alphaA = QuantiseAlpha(a.c[3], 0);
    f.alphaB = QuantiseAlpha(b.c[3], lowB);
    f.opaqueA = f.alphaA == 255;
    f.opaqueB = f.alphaB == 255;
    if (variant && (!f.opaqueA || !f.opaqueB)) {
        f.opaqueA = f.opaqueB = false;
    }
    // A translucent colour's alpha is chosen again, this time from all eight codes and with 255
    // ruled out.
    if (!f.opaqueA) {
        f.alphaA = QuantiseTranslucentAlpha(a.c[3], 0);
    }
    if (!f.opaqueB) {
        f.alphaB = QuantiseTranslucentAlpha(b.c[3], lowB);
    }
    return f;
}

// The field depths of channels 0 to 2 of a colour slot in four 32-bit lanes (the
// fourth lane repeats the third): the largest code, and masks of the 5- and 4-bit
// lanes.
struct LaneDepths {
    // The largest code of each lane, as a float, to scale the quotient by.
    __m128 top;
    // The largest code less one, as an integer, which is the limit the lower code is clamped to.
    __m128i topLess1;
    // All-ones lanes are 5 bits deep. A lane set in neither this mask nor the 4-bit one is 3 bits
    // deep.
    __m128i five;
    __m128i four;
};

LaneDepths MakeLaneDepths(bool colourB, bool opaque) {
    int depths[3];
    ChannelDepths(colourB, opaque, depths);
    alignas(16) int32_t top[4];
    alignas(16) int32_t five[4];
    alignas(16) int32_t four[4];
    for (int lane = 0; lane < 4; ++lane) {
        // Lane 3 copies channel 2's depth, so it always holds a valid code even though its result
        // is dropped.
        const int bits = depths[lane < 3 ? lane : 2];
        top[lane] = (1 << bits) - 1;
        five[lane] = bits == 5 ? -1 : 0;
        four[lane] = bits == 4 ? -1 : 0;
    }
    const __m128i topLanes = _mm_load_si128(reinterpret_cast<const __m128i*>(top));
    return LaneDepths{_mm_cvtepi32_ps(topLanes), _mm_sub_epi32(topLanes, _mm_set1_epi32(1)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(five)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(four))};
}

// By [colourB][opaque].
const LaneDepths& DepthsOf(bool colourB, bool opaque) {
    // All four sets are built on the first call; the indices are bools turned into 0 or 1.
    static const LaneDepths kDepths[2][2] = {
        {MakeLaneDepths(false, false), MakeLaneDepths(false, true)},
        {MakeLaneDepths(true, false), MakeLaneDepths(true, true)}};
    return kDepths[colourB][opaque];
}

inline __m128i SelectBits(__m128i mask, __m128i a, __m128i b) {
    // Each mask lane is all ones or all zero, so every lane takes a or b whole.
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// WidenCode of each lane's code at the lane's depth.
inline __m128i WidenLanes(__m128i code, const LaneDepths& depths) {
    // Both the 4-bit and the 3-bit widenings are computed for every lane, and the masks pick one
    // per lane.
    const __m128i from4 = _mm_or_si128(_mm_slli_epi32(code, 1), _mm_srli_epi32(code, 3));
    const __m128i from3 = _mm_or_si128(_mm_slli_epi32(code, 2), _mm_srli_epi32(code, 1));
    const __m128i v5 = SelectBits(depths.five, code, SelectBits(depths.four, from4, from3));
    return _mm_or_si128(_mm_slli_epi32(v5, 3), _mm_srli_epi32(v5, 2));
}

// QuantiseChannel of channels 0 to 2 (and a fourth lane nobody reads) at once, a
// tie going up in the lanes of `upOnTies`: each lane with QuantiseChannelOf's
// operations on its value, without its branches. Lanes at or past the limits
// compute anything in between and are replaced by 0 or 255.
inline __m128i QuantiseLanes(__m128 value, const LaneDepths& depths, __m128 upOnTies) {
    // The values are divided and then multiplied in single precision, as in QuantiseChannelOf, so
    // the codes match the scalar path.
    const __m128 quotient = _mm_div_ps(value, _mm_set1_ps(255.0f));
    __m128i e = _mm_cvttps_epi32(_mm_mul_ps(quotient, depths.top));
    // A lane whose code is above top - 1 takes top - 1, matching the scalar clamp.
    e = SelectBits(_mm_cmpgt_epi32(e, depths.topLess1), depths.topLess1, e);
    const __m128i lower = WidenLanes(e, depths);
    const __m128i upper = WidenLanes(_mm_add_epi32(e, _mm_set1_epi32(1)), depths);
    const __m128 dl = _mm_sub_ps(value, _mm_cvtepi32_ps(lower));
    const __m128 du = _mm_sub_ps(_mm_cvtepi32_ps(upper), value);
    // A lane goes up when the upper value is strictly nearer, or on a tie where upOnTies is set.
    const __m128 up = _mm_or_ps(_mm_cmplt_ps(du, dl), _mm_and_ps(_mm_cmpeq_ps(du, dl), upOnTies));
    __m128i out = SelectBits(_mm_castps_si128(up), upper, lower);
    // The limits are applied last: lanes at or below 0 become 0, then lanes at or above 255 become
    // 255.
    out = _mm_andnot_si128(_mm_castps_si128(_mm_cmple_ps(value, _mm_setzero_ps())), out);
    return SelectBits(_mm_castps_si128(_mm_cmpge_ps(value, _mm_set1_ps(255.0f))),
                      _mm_set1_epi32(255), out);
}

// Each channel on its own in the pair's forms, ties outward: up for the larger of
// the two values, down for the smaller.
void QuantiseApart(const FloatColour& a, const FloatColour& b, const PairForms& f, int variant,
                   ByteColour* outA, ByteColour* outB) {
    const __m128 va = _mm_loadu_ps(a.c);
    const __m128 vb = _mm_loadu_ps(b.c);
    // Where A is larger, A breaks ties upward and B gets the complement. With equal values, A goes
    // down and B goes up.
    const __m128 aUp = _mm_cmpgt_ps(va, vb);
    const __m128i qa = QuantiseLanes(va, DepthsOf(false, f.opaqueA), aUp);
    const __m128i qb = QuantiseLanes(vb, DepthsOf(true, f.opaqueB),
                                     _mm_andnot_ps(aUp, _mm_castsi128_ps(_mm_set1_epi32(-1))));
    // Channels 0 to 2 hold 0 to 255: the bytes of A, then of B.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(qa, qb), _mm_setzero_si128());
    alignas(16) uint8_t packed[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(packed), bytes);
    std::memcpy(outA->c, packed, 3);
    std::memcpy(outB->c, packed + 4, 3);
    outA->c[3] = uint8_t(f.opaqueA ? 255 : QuantiseTranslucentAlpha(a.c[3], 0));
    outB->c[3] = uint8_t(f.opaqueB ? 255 : QuantiseTranslucentAlpha(b.c[3], variant ? 1 : 0));
}

// The blend is floored by the shift. Example: a = 0, b = 255, w = 3 gives 765 >> 3 = 95.
ByteColour DecodedBlend(ByteColour a, ByteColour b, int w) {
    ByteColour out;
    for (int ch = 0; ch < 4; ++ch) {
        out.c[ch] = uint8_t((a.c[ch] * (8 - w) + b.c[ch] * w) >> 3);
    }
    return out;
}

}  // namespace

void QuantiseAsOneColour(ByteColour colour, int weightsKind, int variant, const FloatColour& a,
                         const FloatColour& b, ByteColour* outA, ByteColour* outB) {
    // Case 0 takes first-form pairs only.
    QuantiseSingleColour(colour, weightsKind, variant, 0, outA, outB);
    // Exchanged, the pair may fit A and B better; only when each colour is held
    // unchanged in the other slot.
    const float kept = Distance2(a, *outA) + Distance2(b, *outB);
    const float swapped = Distance2(a, *outB) + Distance2(b, *outA);
    ByteColour swappedA = *outB;
    ByteColour swappedB = *outA;
    MakePairRepresentable(&swappedA, &swappedB, variant);
    // Channel 2 is deeper in slot B than in slot A, so an exchanged pair may change when made
    // representable. The exchange is taken only when it comes back unchanged and lowers the error.
    if (swapped < kept && swappedA == *outB && swappedB == *outA) {
        std::swap(*outA, *outB);
    }
}

void QuantisePair(const FloatColour& a, const FloatColour& b, int variant, ByteColour* outA,
                  ByteColour* outB) {
    const PairForms forms = ChooseForms(a, b, variant);
    float d = 0.0f;
    for (int ch = 0; ch < 4; ++ch) {
        const float diff = a.c[ch] - b.c[ch];
        d += diff * diff;
    }

    // d is the squared distance over all four channels. Below 3 only A, converted to bytes, is
    // quantised, through the one-colour tables.
    if (d < 3.0f) {
        QuantiseAsOneColour(FloatToByte(a), kStandardWeights, variant, a, b, outA, outB);
        return;
    }

    if (d < 64.0f) {
        // Endpoints extended beyond A and B so that blends between them fall near
        // A and B; the pair that reproduces them best is kept.
        static const float kFractions[3][2] = {
            {0.0f, 3.0f / 8.0f}, {3.0f / 8.0f, 5.0f / 8.0f}, {5.0f / 8.0f, 1.0f}};
        float bestError = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // The error of case k is checked at weights int(c * 8) and int(e * 8): 0 and 3, 3 and
            // 5, then 5 and 8. Example: case 0 keeps A and pushes B out by 5/8 of B - A.
            const float c = kFractions[k][0];
            const float e = kFractions[k][1];
            FloatColour ea;
            FloatColour eb;
            for (int ch = 0; ch < 4; ++ch) {
                const float diff = b.c[ch] - a.c[ch];
                ea.c[ch] = a.c[ch] - diff * c;
                eb.c[ch] = b.c[ch] + diff * (1.0f - e);
            }
            ByteColour qa;
            ByteColour qb;
            QuantiseApart(ea, eb, forms, variant, &qa, &qb);
            const float error = Distance2(a, DecodedBlend(qa, qb, int(c * 8.0f))) +
                                Distance2(b, DecodedBlend(qa, qb, int(e * 8.0f)));
            // The first case is always taken; a later case replaces it only with a strictly
            // smaller error.
            if (k == 0 || error < bestError) {
                bestError = error;
                *outA = qa;
                *outB = qb;
            }
        }
        return;
    }

    // When d is 64 or more, each channel is quantised on its own, with no blend check.
    QuantiseApart(a, b, forms, variant, outA, outB);
}

// ---- Pair tables ----

namespace {

// One table per PairTableKind value, 0 to 6.
constexpr int kKinds = 7;

struct PairTables {
    PairCase cases[kKinds][256][8];
};

// Depth of the colour codes of a kind (alpha kinds hold 3-bit codes).
void KindDepths(int kind, int* depthA, int* depthB) {
    // For the two alpha kinds, the 3s are the widths of the code passed to TranslucentAlphaValue.
    static const int kDepths[kKinds][2] = {{5, 5}, {4, 5}, {4, 4}, {3, 4}, {3, 5}, {3, 3}, {3, 3}};
    *depthA = kDepths[kind][0];
    *depthB = kDepths[kind][1];
}

int KindValue(int kind, bool colourB, int code) {
    if (kind == kPairKindAlpha) {
        return TranslucentAlphaValue(code, 0);
    }
    if (kind == kPairKindAlphaOddB) {
        return TranslucentAlphaValue(code, colourB ? 1 : 0);
    }
    int depthA;
    int depthB;
    KindDepths(kind, &depthA, &depthB);
    return WidenCode(code, colourB ? depthB : depthA);
}

void BuildKind(int kind, PairCase table[256][8]) {
    int depthA;
    int depthB;
    KindDepths(kind, &depthA, &depthB);
    const int countA = 1 << depthA;
    const int countB = 1 << depthB;
    const bool sameDepth = depthA == depthB;
    for (int t = 0; t < 256; ++t) {
        for (int which = 0; which < 8; ++which) {
            // Each entry starts with error 255 and the pair 0, 0.
            table[t][which] = PairCase{255, 0, 0};
        }
    }
    for (int which = 0; which < 8; ++which) {
        const int w = kPairCaseWeight[which];
        int bestError[256];
        std::fill(bestError, bestError + 256, 1 << 30);
        for (int ca = 0; ca < countA; ++ca) {
            const int a = KindValue(kind, false, ca);
            for (int cb = 0; cb < countB; ++cb) {
                const int b = KindValue(kind, true, cb);
                // A pure case keeps a pair only when the colour not shown is as near the shown
                // value as any code in its slot can be.
                if (which == 0 || which == 4) {
                    // One value shown alone: the other is the nearest it can be.
                    const int shown = which == 0 ? a : b;
                    const int other = which == 0 ? b : a;
                    int nearest = 1 << 30;
                    // The loop runs over the other slot's codes: colour B's when which is 0,
                    // colour A's when which is 4.
                    for (int k = 0; k < (which == 0 ? countB : countA); ++k) {
                        nearest =
                            std::min(nearest, std::abs(KindValue(kind, which == 0, k) - shown));
                    }
                    if (std::abs(other - shown) != nearest) {
                        continue;
                    }
                }
                // The second form needs A at or below B and, when the depths are equal, codes at
                // most one apart.
                if (which >= 5 && (a > b || (sameDepth && std::abs(ca - cb) > 1))) {
                    continue;
                }
                const int decoded = (a * (8 - w) + b * w) >> 3;
                for (int t = 0; t < 256; ++t) {
                    // Every pair is scored against all 256 targets at once. An error above 255 is
                    // stored as 255; for example, decoded 20 against target 0 gives 400.
                    const int error = (decoded - t) * (decoded - t);
                    // Pairs are visited with colour A ascending: a tie keeps the smaller.
                    if (error < bestError[t]) {
                        bestError[t] = error;
                        table[t][which] =
                            PairCase{uint8_t(std::min(error, 255)), uint8_t(a), uint8_t(b)};
                    }
                }
            }
        }
    }
}

const PairTables& Tables() {
    // The lambda runs once, on the first call. C++ guarantees that initialising a function-local
    // static is thread-safe.
    static const PairTables* tables = [] {
        auto* t = new PairTables;
        for (int kind = 0; kind < kKinds; ++kind) {
            BuildKind(kind, t->cases[kind]);
        }
        return t;
    }();
    return *tables;
}

}  // namespace

// Expects kind 0 to 6, target 0 to 255 and which 0 to 7; none of them is checked.
const PairCase& PairTableCase(int kind, int target, int which) {
    return Tables().cases[kind][target][which];
}

void PairKindValues(int kind, bool colourB, int values[32], int* count) {
    int depthA;
    int depthB;
    KindDepths(kind, &depthA, &depthB);
    *count = 1 << (colourB ? depthB : depthA);
    for (int code = 0; code < *count; ++code) {
        values[code] = KindValue(kind, colourB, code);
    }
}

int QuantiseSingleColour(ByteColour colour, int weightsKind, int variant, int which,
                         ByteColour* outA, ByteColour* outB) {
    // Alpha of 248 or more counts as opaque. Alpha is then left out of the error and set to 255.
    const bool opaque = colour.c[3] >= 248;
    int kinds[4];
    int channels = 4;
    if (opaque) {
        kinds[0] = kinds[1] = kPairKind55;
        kinds[2] = kPairKind45;
        channels = 3;
    } else {
        kinds[0] = kinds[1] = kPairKind44;
        kinds[2] = kPairKind34;
        kinds[3] = variant ? kPairKindAlphaOddB : kPairKindAlpha;
    }
    int caseError[8];
    for (int k = 0; k < 8; ++k) {
        caseError[k] = 0;
        for (int ch = 0; ch < channels; ++ch) {
            // The capped per-channel errors are added. Any channel stored at 255 caps only its own
            // share of the sum.
            caseError[k] += PairTableCase(kinds[ch], colour.c[ch], k).error;
        }
    }

    // On equal errors case 4, which shows B alone with value 3, wins over case 0, which shows A
    // with value 0.
    int chosen = caseError[4] <= caseError[0] ? 4 : 0;
    int value = chosen == 4 ? 3 : 0;
    const int pureError = std::min(caseError[0], caseError[4]);
    if (weightsKind == kPunchThroughWeights) {
        // Punch-through weights try only the half blend, case 2 or 6, with value 1.
        const int half = which ? 6 : 2;
        if (caseError[half] < pureError) {
            chosen = half;
            value = 1;
        }
    } else {
        const int c1 = which ? 5 : 1;
        const int c3 = which ? 7 : 3;
        // A tie favours the 3-eighths blend. Example: errors 2 and 2 for the pure cases and 1 for
        // case 1 give case 1 and value 1.
        const int blend = caseError[c1] <= caseError[c3] ? c1 : c3;
        // A blend replaces the pure case only when its error is strictly smaller.
        if (caseError[blend] < pureError) {
            chosen = blend;
            value = blend == c1 ? 1 : 2;
        }
    }

    for (int ch = 0; ch < channels; ++ch) {
        const PairCase& pc = PairTableCase(kinds[ch], colour.c[ch], chosen);
        outA->c[ch] = pc.a;
        outB->c[ch] = pc.b;
    }
    if (opaque) {
        outA->c[3] = outB->c[3] = 255;
    }
    return value;
}
