// Four taps at a time: four source pixels' bytes are reordered so that each channel's pair
// of neighbours sits side by side, then one multiply-add of 16-bit pairs per two taps. With
// AVX2 the two 128-bit halves work on two output pixels.

#include "platform/resample/horizontal_pass.h"

#include <algorithm>

#include "platform/sys/cpu_features.h"
#include "platform/sys/intrinsics.h"

namespace resample {

namespace {

constexpr int kRound = 1 << (TapTable::kWeightBits - kBetweenBits - 1);
constexpr int kShift = TapTable::kWeightBits - kBetweenBits;

#if defined(__x86_64__)
// b0 g0 r0 a0 b1 g1 r1 a1 b2 ... to b0 b1 g0 g1 r0 r1 a0 a1 b2 b3 g2 g3 ...
#define QM_PAIR_CHANNELS 15, 11, 14, 10, 13, 9, 12, 8, 7, 3, 6, 2, 5, 1, 4, 0

// The weighted sums of one output pixel's channels, as 32-bit values, from `taps` pixels at
// `from` and their weights.
__attribute__((target("ssse3"), always_inline)) inline __m128i sumsSsse3(const uint32_t* from, const int16_t* w,
                                                                        int taps) {
    const __m128i pairs = _mm_set_epi8(QM_PAIR_CHANNELS), zero = _mm_setzero_si128();
    __m128i sum = _mm_setzero_si128();
    for (int k = 0; k < taps; k += 4) {
        const __m128i p = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)), pairs);
        const __m128i weights = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + k));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(p, zero), _mm_shuffle_epi32(weights, 0x00)));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpackhi_epi8(p, zero), _mm_shuffle_epi32(weights, 0x55)));
    }
    return sum;
}

__attribute__((target("ssse3"), always_inline)) inline __m128i toBetween(__m128i sums) {
    const __m128i v = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kRound)), kShift);
    const __m128i packed = _mm_packs_epi32(v, v);
    return _mm_min_epi16(_mm_max_epi16(packed, _mm_setzero_si128()), _mm_set1_epi16(kBetweenMax));
}

__attribute__((target("ssse3"))) void filterRowSsse3(const TapTable& table, const uint32_t* row, int16_t* out,
                                                     int from) {
    const int taps = table.taps();
    for (int i = from; i < table.outputLength(); ++i)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i),
                         toBetween(sumsSsse3(row + table.first(i), table.weights(i), taps)));
}

// Two output pixels at a time, one in each half; returns the pixels done.
__attribute__((target("avx2"))) int filterRowAvx2(const TapTable& table, const uint32_t* row, int16_t* out) {
    const int taps = table.taps();
    const __m256i pairs = _mm256_broadcastsi128_si256(_mm_set_epi8(QM_PAIR_CHANNELS));
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi32(kRound);
    const __m256i top = _mm256_set1_epi16(kBetweenMax);
    int i = 0;
    for (; i + 2 <= table.outputLength(); i += 2) {
        const uint32_t* a = row + table.first(i);
        const uint32_t* b = row + table.first(i + 1);
        const int16_t* wa = table.weights(i);
        const int16_t* wb = table.weights(i + 1);
        __m256i sum = _mm256_setzero_si256();
        for (int k = 0; k < taps; k += 4) {
            const __m256i p = _mm256_shuffle_epi8(
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b + k), reinterpret_cast<const __m128i*>(a + k)),
                pairs);
            const __m256i weights =
                _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wa + k))),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wb + k)), 1);
            sum = _mm256_add_epi32(sum,
                                   _mm256_madd_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_shuffle_epi32(weights, 0x00)));
            sum = _mm256_add_epi32(sum,
                                   _mm256_madd_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_shuffle_epi32(weights, 0x55)));
        }
        const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(sum, round), kShift);
        __m256i packed = _mm256_packs_epi32(v, v);
        packed = _mm256_min_epi16(_mm256_max_epi16(packed, zero), top);
        // Each half holds its pixel in its low 64 bits.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return i;
}
#undef QM_PAIR_CHANNELS
#endif

}  // namespace

namespace detail {

void filterRowPlain(const TapTable& table, const uint32_t* row, int16_t* out) {
    for (int i = 0; i < table.outputLength(); ++i) {
        const int first = table.first(i);
        const int16_t* w = table.weights(i);
        const int taps = std::min(table.taps(), table.sourceLength() - first);
        int sums[4] = {};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < 4; ++c) sums[c] += w[k] * int((row[first + k] >> (8 * c)) & 0xFF);
        for (int c = 0; c < 4; ++c) out[4 * i + c] = int16_t(std::clamp((sums[c] + kRound) >> kShift, 0, kBetweenMax));
    }
}

}  // namespace detail

void filterRow(const TapTable& table, const uint32_t* row, int16_t* out) {
#if defined(__x86_64__)
    if (table.fitsSource() && sys::hasSsse3()) {
        const int done = sys::hasAvx2() ? filterRowAvx2(table, row, out) : 0;
        filterRowSsse3(table, row, out, done);
        return;
    }
#endif
    detail::filterRowPlain(table, row, out);
}

}  // namespace resample
