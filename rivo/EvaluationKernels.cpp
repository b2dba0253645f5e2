// The evaluation kernels at two vector widths: the kernels' body is included once
// with 128-bit lane operations (SSE2, which every x86-64 processor has) and once,
// compiled for AVX2, with 256-bit ones; the wider form runs where the processor
// has AVX2. Nothing else is compiled for AVX2: every header comes first.
#include "rivo/EvaluationKernels.h"

#include <immintrin.h>

namespace {

// (sum + n / 2) / n by [n][sum] for the sums of up to four weights of 0 to 8 (0
// for n = 0): a table rather than a division for every pixel between.
struct RoundedAverages {
    uint8_t of[5][33];
    RoundedAverages() {
        for (int n = 0; n <= 4; ++n) {
            for (int sum = 0; sum <= 32; ++sum) {
                of[n][sum] = uint8_t(n > 0 ? (sum + n / 2) / n : 0);
            }
        }
    }
};
const RoundedAverages kRoundedAverageTable;
const uint8_t (&kRoundedAverage)[5][33] = kRoundedAverageTable.of;

namespace narrow {

// Two pixels to a vector.
struct Lanes {
    using V = __m128i;
    static constexpr int kPixels = 2;
    static V Load(const uint64_t* p) { return _mm_load_si128(reinterpret_cast<const V*>(p)); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set64(uint64_t v) { return _mm_set1_epi64x(int64_t(v)); }
    static V FirstLanes() { return _mm_set_epi32(0, -1, 0, -1); }
    // Both lanes of the first n pixels (n below kPixels).
    static V FirstPixels(int n) { return _mm_set_epi32(0, 0, -n, -n); }
    static V EvenPixels(V mask) { return _mm_shuffle_epi32(mask, _MM_SHUFFLE(0, 0, 0, 0)); }
    static V OddPixels(V mask) { return _mm_shuffle_epi32(mask, _MM_SHUFFLE(2, 2, 2, 2)); }
    static V Low16(V a) { return _mm_and_si128(a, _mm_set1_epi32(0xFFFF)); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static int32_t Sum32(V a) {
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(a);
    }
    // The four channels of the pixels' sums (a pixel's four 32-bit lanes).
    static void SumPixels(V a, int32_t out[4]) { _mm_storeu_si128(reinterpret_cast<V*>(out), a); }
    // The sums of the pixels' first and of their second 32-bit lanes.
    static void SumPairs(V a, int32_t* first, int32_t* second) {
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        *first = _mm_cvtsi128_si32(a);
        *second = _mm_cvtsi128_si32(_mm_shuffle_epi32(a, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    // Each pixel's errors (both its 32-bit lanes of e[v]) and candidates of values 0
    // to 3 to errors[index] and candidates[index].
    static void StoreByPixel(const V e[4], const V c[4], const int16_t* index, int32_t (*errors)[4],
                             uint64_t (*candidates)[4]) {
        const V e01 = _mm_unpacklo_epi32(e[0], e[1]);  // pixel 0, twice
        const V e23 = _mm_unpacklo_epi32(e[2], e[3]);
        const V f01 = _mm_unpackhi_epi32(e[0], e[1]);  // pixel 1, twice
        const V f23 = _mm_unpackhi_epi32(e[2], e[3]);
        _mm_store_si128(reinterpret_cast<V*>(errors[index[0]]), _mm_unpacklo_epi64(e01, e23));
        _mm_store_si128(reinterpret_cast<V*>(errors[index[1]]), _mm_unpacklo_epi64(f01, f23));
        _mm_storeu_si128(reinterpret_cast<V*>(&candidates[index[0]][0]),
                         _mm_unpacklo_epi64(c[0], c[1]));
        _mm_storeu_si128(reinterpret_cast<V*>(&candidates[index[0]][2]),
                         _mm_unpacklo_epi64(c[2], c[3]));
        _mm_storeu_si128(reinterpret_cast<V*>(&candidates[index[1]][0]),
                         _mm_unpackhi_epi64(c[0], c[1]));
        _mm_storeu_si128(reinterpret_cast<V*>(&candidates[index[1]][2]),
                         _mm_unpackhi_epi64(c[2], c[3]));
    }
    // Each pixel's four 16-bit lanes times the other's as 32-bit values: pixel 0's in
    // `even`, pixel 1's in `odd`.
    static void Products(V a, V b, V* even, V* odd) {
        const V low = _mm_mullo_epi16(a, b);
        const V high = _mm_mulhi_epi16(a, b);
        *even = _mm_unpacklo_epi16(low, high);
        *odd = _mm_unpackhi_epi16(low, high);
    }
    static V Set32(int v) { return _mm_set1_epi32(v); }
    static V AllOnes() { return _mm_set1_epi32(-1); }
    static V Eights() { return _mm_set1_epi16(8); }
    static V WidenMultipliers() {
        return _mm_set_epi16(4096, 2048, 2048, 2048, 4096, 2048, 2048, 2048);
    }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V Madd16(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Srli3(V a) { return _mm_srli_epi16(a, 3); }
    static V Srli6(V a) { return _mm_srli_epi16(a, 6); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V CmpLt32(V a, V b) { return _mm_cmplt_epi32(a, b); }
    static V SwapPairs32(V a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Store32(int32_t* out, V a) { _mm_store_si128(reinterpret_cast<V*>(out), a); }
    static void Store64(uint64_t* out, V a) { _mm_store_si128(reinterpret_cast<V*>(out), a); }
    // Each pixel's four 16-bit lanes times the other's, as 32-bit values.
    static void StoreProducts(V a, V b, int32_t (*out)[4]) {
        const V low = _mm_mullo_epi16(a, b);
        const V high = _mm_mulhi_epi16(a, b);
        _mm_store_si128(reinterpret_cast<V*>(out[0]), _mm_unpacklo_epi16(low, high));
        _mm_store_si128(reinterpret_cast<V*>(out[1]), _mm_unpackhi_epi16(low, high));
    }
};

using L = Lanes;
#include "rivo/EvaluationKernelBody.inc"

}  // namespace narrow

#pragma GCC push_options
#pragma GCC target("avx2")

namespace wide {

// Four pixels to a vector.
struct Lanes {
    using V = __m256i;
    static constexpr int kPixels = 4;
    static V Load(const uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const V*>(p)); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set64(uint64_t v) { return _mm256_set1_epi64x(int64_t(v)); }
    static V FirstLanes() { return _mm256_set_epi32(0, -1, 0, -1, 0, -1, 0, -1); }
    // Both lanes of the first n pixels (n below kPixels).
    static V FirstPixels(int n) {
        return _mm256_set_epi32(0, 0, n > 2 ? -1 : 0, n > 2 ? -1 : 0, n > 1 ? -1 : 0,
                                n > 1 ? -1 : 0, -1, -1);
    }
    // Pixel 0's (and 2's) mask in all four lanes of its half, and pixel 1's (and
    // 3's), to match Products.
    static V EvenPixels(V mask) { return _mm256_shuffle_epi32(mask, _MM_SHUFFLE(0, 0, 0, 0)); }
    static V OddPixels(V mask) { return _mm256_shuffle_epi32(mask, _MM_SHUFFLE(2, 2, 2, 2)); }
    static V Low16(V a) { return _mm256_and_si256(a, _mm256_set1_epi32(0xFFFF)); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static int32_t Sum32(V a) {
        __m128i h = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        h = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(1, 0, 3, 2)));
        h = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(h);
    }
    static void SumPixels(V a, int32_t out[4]) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    }
    static void SumPairs(V a, int32_t* first, int32_t* second) {
        __m128i h = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        h = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(1, 0, 3, 2)));
        *first = _mm_cvtsi128_si32(h);
        *second = _mm_cvtsi128_si32(_mm_shuffle_epi32(h, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    // Each pixel's errors (both its 32-bit lanes of e[v]) and candidates of values 0
    // to 3 to errors[index] and candidates[index].
    static void StoreByPixel(const V e[4], const V c[4], const int16_t* index, int32_t (*errors)[4],
                             uint64_t (*candidates)[4]) {
        const V e01 = _mm256_unpacklo_epi32(e[0], e[1]);  // pixels 0 and 2
        const V e23 = _mm256_unpacklo_epi32(e[2], e[3]);
        const V f01 = _mm256_unpackhi_epi32(e[0], e[1]);  // pixels 1 and 3
        const V f23 = _mm256_unpackhi_epi32(e[2], e[3]);
        const V even = _mm256_unpacklo_epi64(e01, e23);
        const V odd = _mm256_unpacklo_epi64(f01, f23);
        _mm_store_si128(reinterpret_cast<__m128i*>(errors[index[0]]), _mm256_castsi256_si128(even));
        _mm_store_si128(reinterpret_cast<__m128i*>(errors[index[1]]), _mm256_castsi256_si128(odd));
        _mm_store_si128(reinterpret_cast<__m128i*>(errors[index[2]]),
                        _mm256_extracti128_si256(even, 1));
        _mm_store_si128(reinterpret_cast<__m128i*>(errors[index[3]]),
                        _mm256_extracti128_si256(odd, 1));
        const V c01 = _mm256_unpacklo_epi64(c[0], c[1]);  // pixels 0 and 2
        const V c23 = _mm256_unpacklo_epi64(c[2], c[3]);
        const V d01 = _mm256_unpackhi_epi64(c[0], c[1]);  // pixels 1 and 3
        const V d23 = _mm256_unpackhi_epi64(c[2], c[3]);
        _mm256_storeu_si256(reinterpret_cast<V*>(candidates[index[0]]),
                            _mm256_permute2x128_si256(c01, c23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<V*>(candidates[index[1]]),
                            _mm256_permute2x128_si256(d01, d23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<V*>(candidates[index[2]]),
                            _mm256_permute2x128_si256(c01, c23, 0x31));
        _mm256_storeu_si256(reinterpret_cast<V*>(candidates[index[3]]),
                            _mm256_permute2x128_si256(d01, d23, 0x31));
    }
    // Each pixel's four 16-bit lanes times the other's as 32-bit values: pixels 0
    // and 2 (one to a 128-bit half) in `even`, 1 and 3 in `odd`.
    static void Products(V a, V b, V* even, V* odd) {
        const V low = _mm256_mullo_epi16(a, b);
        const V high = _mm256_mulhi_epi16(a, b);
        *even = _mm256_unpacklo_epi16(low, high);
        *odd = _mm256_unpackhi_epi16(low, high);
    }
    static V Set32(int v) { return _mm256_set1_epi32(v); }
    static V AllOnes() { return _mm256_set1_epi32(-1); }
    static V Eights() { return _mm256_set1_epi16(8); }
    static V WidenMultipliers() {
        return _mm256_set_epi16(4096, 2048, 2048, 2048, 4096, 2048, 2048, 2048, 4096, 2048, 2048,
                                2048, 4096, 2048, 2048, 2048);
    }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Srli3(V a) { return _mm256_srli_epi16(a, 3); }
    static V Srli6(V a) { return _mm256_srli_epi16(a, 6); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V CmpLt32(V a, V b) { return _mm256_cmpgt_epi32(b, a); }
    static V SwapPairs32(V a) { return _mm256_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Store32(int32_t* out, V a) { _mm256_store_si256(reinterpret_cast<V*>(out), a); }
    static void Store64(uint64_t* out, V a) { _mm256_store_si256(reinterpret_cast<V*>(out), a); }
    // Each pixel's four 16-bit lanes times the other's, as 32-bit values (the
    // 128-bit halves hold pixels 0 and 1, and 2 and 3).
    static void StoreProducts(V a, V b, int32_t (*out)[4]) {
        const V low = _mm256_mullo_epi16(a, b);
        const V high = _mm256_mulhi_epi16(a, b);
        const V even = _mm256_unpacklo_epi16(low, high);  // pixels 0 and 2
        const V odd = _mm256_unpackhi_epi16(low, high);   // pixels 1 and 3
        _mm_store_si128(reinterpret_cast<__m128i*>(out[0]), _mm256_castsi256_si128(even));
        _mm_store_si128(reinterpret_cast<__m128i*>(out[1]), _mm256_castsi256_si128(odd));
        _mm_store_si128(reinterpret_cast<__m128i*>(out[2]), _mm256_extracti128_si256(even, 1));
        _mm_store_si128(reinterpret_cast<__m128i*>(out[3]), _mm256_extracti128_si256(odd, 1));
    }
};

using L = Lanes;
#include "rivo/EvaluationKernelBody.inc"

}  // namespace wide

#pragma GCC pop_options

const EvaluationKernels kNarrow = {narrow::Choose, narrow::Error, narrow::Measure, narrow::Between};
const EvaluationKernels kWide = {wide::Choose, wide::Error, wide::Measure, wide::Between};

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

const EvaluationKernels& SelectedEvaluationKernels() {
    static const EvaluationKernels& selected = HasAvx2() ? kWide : kNarrow;
    return selected;
}

const EvaluationKernels& BaselineEvaluationKernels() {
    return kNarrow;
}

const EvaluationKernels* WideEvaluationKernels() {
    return HasAvx2() ? &kWide : nullptr;
}
