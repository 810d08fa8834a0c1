// Two rows at a time: their 16-bit values are interleaved, so each multiply-add takes a pair
// of taps for every channel; SSSE3 makes four pixels an iteration, AVX2 eight.

#include "platform/resample/vertical_pass.h"

#include <algorithm>

#include "platform/resample/horizontal_pass.h"
#include "platform/resample/tap_table.h"
#include "platform/sys/cpu_features.h"
#include "platform/sys/intrinsics.h"

namespace resample {

namespace {

// The first pass's values carry kBetweenBits fraction bits and the weights kWeightBits, so a
// product has 21. Example: a flat 200 is 25600 after the first pass; times weights summing to
// 16384 that is 419430400, and (419430400 + kRound) >> 21 is 200.
constexpr int kShift = TapTable::kWeightBits + kBetweenBits;
// Half of one output level, so the shift rounds to nearest rather than down.
constexpr int kRound = 1 << (kShift - 1);

// Keeps the alpha byte and lowers each colour byte to at most alpha; with alpha 100, a red of 120
// becomes 100.
inline uint32_t capColoursAtAlpha(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    uint32_t capped = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) capped |= std::min((pixel >> shift) & 0xFF, alpha) << shift;
    return capped;
}

#if defined(__x86_64__)
// Each pixel's alpha byte in all four of its bytes.
#define QM_ALPHA_EVERYWHERE 15, 15, 15, 15, 11, 11, 11, 11, 7, 7, 7, 7, 3, 3, 3, 3

// Puts w[k] in the low 16 bits and w[k + 1] in the high 16 bits of every 32-bit lane. Those lanes
// line up with row k's value interleaved with row k + 1's, so one multiply-add gives a·w[k] +
// b·w[k + 1] per channel.
__attribute__((target("ssse3"), always_inline)) inline __m128i pairWeights(const int16_t* w, int k) {
    return _mm_set1_epi32(int(uint16_t(w[k])) | int(uint32_t(uint16_t(w[k + 1])) << 16));
}

// Four pixels an iteration; returns the pixels done.
__attribute__((target("ssse3"))) int filterColumnsSsse3(const int16_t* const* rows, const int16_t* w, int count,
                                                        int width, uint32_t* out, int from) {
    const __m128i round = _mm_set1_epi32(kRound);
    const __m128i alphas = _mm_set_epi8(QM_ALPHA_EVERYWHERE);
    int x = from;
    // Four pixels are sixteen 16-bit values, so each row takes two loads; s0 to s3 each gather one
    // pixel's four channel sums.
    for (; x + 4 <= width; x += 4) {
        __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
        // Rows are taken two at a time, reading rows[k + 1] and w[k + 1], so count must be even;
        // filterColumns checks this before calling.
        for (int k = 0; k < count; k += 2) {
            const __m128i pair = pairWeights(w, k);
            const auto* a = reinterpret_cast<const __m128i*>(rows[k] + 4 * x);
            const auto* b = reinterpret_cast<const __m128i*>(rows[k + 1] + 4 * x);
            const __m128i a01 = _mm_loadu_si128(a), a23 = _mm_loadu_si128(a + 1);
            const __m128i b01 = _mm_loadu_si128(b), b23 = _mm_loadu_si128(b + 1);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a01, b01), pair));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a01, b01), pair));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a23, b23), pair));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a23, b23), pair));
        }
        auto scaled = [&](__m128i s) __attribute__((target("ssse3"))) {
            return _mm_srai_epi32(_mm_add_epi32(s, round), kShift);
        };
        // The signed and then unsigned saturating packs clamp each sum to 0..255, as std::clamp
        // does in the plain loop. The four pixels' bytes come out in order.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(scaled(s0), scaled(s1)),
                                               _mm_packs_epi32(scaled(s2), scaled(s3)));
        // The shuffle copies each pixel's alpha byte into all four of its bytes. The byte-wise
        // minimum then caps the colours at alpha and leaves alpha itself unchanged, as
        // capColoursAtAlpha does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(bytes, _mm_shuffle_epi8(bytes, alphas)));
    }
    // The first pixel not written, where the next loop starts.
    return x;
}

// Eight pixels an iteration; returns the pixels done.
__attribute__((target("avx2"))) int filterColumnsAvx2(const int16_t* const* rows, const int16_t* w, int count,
                                                      int width, uint32_t* out) {
    const __m256i round = _mm256_set1_epi32(kRound);
    // The alpha pattern is repeated in both halves because the byte shuffle works within each
    // 128-bit half, and each pixel's four bytes lie inside one half.
    const __m256i alphas = _mm256_broadcastsi128_si256(_mm_set_epi8(QM_ALPHA_EVERYWHERE));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        for (int k = 0; k < count; k += 2) {
            const __m256i pair =
                _mm256_set1_epi32(int(uint16_t(w[k])) | int(uint32_t(uint16_t(w[k + 1])) << 16));
            const auto* a = reinterpret_cast<const __m256i*>(rows[k] + 4 * x);
            const auto* b = reinterpret_cast<const __m256i*>(rows[k + 1] + 4 * x);
            const __m256i a03 = _mm256_loadu_si256(a), a47 = _mm256_loadu_si256(a + 1);
            const __m256i b03 = _mm256_loadu_si256(b), b47 = _mm256_loadu_si256(b + 1);
            // Halves: pixels 0 and 2, 1 and 3, 4 and 6, 5 and 7.
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a03, b03), pair));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a03, b03), pair));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(a47, b47), pair));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(a47, b47), pair));
        }
        auto scaled = [&](__m256i s) __attribute__((target("avx2"))) {
            return _mm256_srai_epi32(_mm256_add_epi32(s, round), kShift);
        };
        // Halves: pixels 0 1 4 5 and 2 3 6 7, put in order by the permute.
        const __m256i bytes = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_packs_epi32(scaled(s0), scaled(s1)), _mm256_packs_epi32(scaled(s2), scaled(s3))),
            0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alphas)));
    }
    return x;
}
#undef QM_ALPHA_EVERYWHERE
#endif

}  // namespace

namespace detail {

// `from` lets this loop finish the pixels the vector loops left. It takes any count, odd ones
// included.
void filterColumnsPlain(const int16_t* const* rows, const int16_t* weights, int count, int width, uint32_t* out,
                        int from) {
    for (int x = from; x < width; ++x) {
        int sums[4] = {};
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 4; ++c) sums[c] += weights[k] * rows[k][4 * x + c];
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= uint32_t(std::clamp((sums[c] + kRound) >> kShift, 0, 255)) << (8 * c);
        out[x] = capColoursAtAlpha(pixel);
    }
}

}  // namespace detail

// Each level takes the widest blocks it can and hands its end to the next. Example: for width 21
// with AVX2, 8-pixel blocks reach 16, one SSSE3 block reaches 20, and the plain loop writes pixel
// 20.
void filterColumns(const int16_t* const* rows, const int16_t* weights, int count, int width, uint32_t* out) {
    int x = 0;
#if defined(__x86_64__)
    // An odd count runs wholly in the plain loop, since the vector loops take rows in pairs.
    if (count % 2 == 0 && sys::hasSsse3()) {
        if (sys::hasAvx2()) x = filterColumnsAvx2(rows, weights, count, width, out);
        x = filterColumnsSsse3(rows, weights, count, width, out, x);
    }
#endif
    detail::filterColumnsPlain(rows, weights, count, width, out, x);
}

}  // namespace resample
