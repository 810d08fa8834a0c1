// The row kernels of AlphaBlend and of text: the hot path of the image class, so they work
// on eight pixels at a time with AVX2 where the processor has it, on four with SSE2 (every
// x86-64), and the scalar loops give the same bytes elsewhere and for the tail of a row.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blend_math.h"
#include "platform/gdi/coverage_blend.h"
#include "platform/sys/cpu_features.h"
#include "platform/sys/intrinsics.h"

namespace gdi {

namespace detail {

namespace {

inline uint32_t blendScalar(uint32_t d, uint32_t s, uint32_t sca, bool sourceAlpha) {
    uint32_t out = 0;
    if (!sourceAlpha) {
        for (int c = 0; c < 32; c += 8) {
            const uint32_t sc = (s >> c) & 0xFF, dc = (d >> c) & 0xFF;
            out |= std::min<uint32_t>(255, div255(sc * sca) + div255(dc * (255 - sca))) << c;
        }
        return out;
    }
    const uint32_t a = sca == 255 ? (s >> 24) : div255((s >> 24) * sca);
    for (int c = 0; c < 32; c += 8) {
        const uint32_t sc = sca == 255 ? (s >> c) & 0xFF : div255(((s >> c) & 0xFF) * sca);
        const uint32_t dc = (d >> c) & 0xFF;
        out |= std::min<uint32_t>(255, sc + div255(dc * (255 - a))) << c;
    }
    return out;
}

#if defined(__SSE2__)
inline __m128i div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Bytes of v times the 16-bit factors (one per byte lane after unpacking), / 255.
inline __m128i scaleBytes(__m128i v, __m128i factorLo, __m128i factorHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factorLo));
    const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factorHi));
    return _mm_packus_epi16(lo, hi);
}
#endif

#if defined(__x86_64__)
// Eight pixels' channels in 16-bit lanes: (x + 128) x 257 >> 16 is x / 255 rounded for every
// x up to 255 x 255, as div255.
__attribute__((target("avx2"), always_inline)) inline __m256i div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Each pixel's alpha (its fourth 16-bit lane) in all four lanes of its channels.
__attribute__((target("avx2"), always_inline)) inline __m256i alphaInEveryLane(__m256i channels) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(channels, 0xFF), 0xFF);
}

// The loop of the vector kernels: runs of four steps that passed(i) takes care of alone (a
// blank stretch: nothing to do, or zeros to write) are passed over, the others are done a
// step of pixels at a time by each(i), then the whole steps left; returns the pixels done.
// Its callers are flattened, so that it and their vector lambdas become one loop in them.
template <int step, class Passed, class Each>
inline int blankRunsThenSteps(int n, Passed passed, Each each) {
    int i = 0;
    for (; i + 4 * step <= n; i += 4 * step) {
        if (passed(i)) continue;
        for (int k = 0; k < 4 * step; k += step) each(i + k);
    }
    for (; i + step <= n; i += step) each(i);
    return i;
}

// blendRow eight pixels at a time; returns the pixels done. No pixel needs a case of its
// own: by the formula a transparent source pixel leaves d as it was (d x 255 / 255) and an
// opaque one at full constant alpha gives s, so the loop does not branch on what each holds,
// which text, half ink and half ground, makes unforeseeable. Only runs of 32 transparent
// pixels are passed over.
template <bool sourceAlpha, bool fullConstant>
__attribute__((target("avx2"), flatten)) int blendRowAvx2(uint32_t* d, const uint32_t* s, int n, uint8_t sca) {
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    const __m256i scaW = _mm256_set1_epi16(sca), invScaW = _mm256_set1_epi16(short(255 - sca));
    const auto eight = [&](int i) __attribute__((target("avx2"))) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i sLo = _mm256_unpacklo_epi8(sv, zero), sHi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i dLo = _mm256_unpacklo_epi8(dv, zero), dHi = _mm256_unpackhi_epi8(dv, zero);
        __m256i lo, hi;
        if constexpr (!sourceAlpha) {
            lo = _mm256_add_epi16(div255x16(_mm256_mullo_epi16(sLo, scaW)), div255x16(_mm256_mullo_epi16(dLo, invScaW)));
            hi = _mm256_add_epi16(div255x16(_mm256_mullo_epi16(sHi, scaW)), div255x16(_mm256_mullo_epi16(dHi, invScaW)));
        } else {
            if constexpr (!fullConstant) {
                sLo = div255x16(_mm256_mullo_epi16(sLo, scaW));
                sHi = div255x16(_mm256_mullo_epi16(sHi, scaW));
            }
            // 255 - alpha is alpha with its bits flipped.
            const __m256i invLo = _mm256_xor_si256(alphaInEveryLane(sLo), k255);
            const __m256i invHi = _mm256_xor_si256(alphaInEveryLane(sHi), k255);
            lo = _mm256_add_epi16(sLo, div255x16(_mm256_mullo_epi16(dLo, invLo)));
            hi = _mm256_add_epi16(sHi, div255x16(_mm256_mullo_epi16(dHi, invHi)));
        }
        // A sum past 255 saturates, as in the scalar loop.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    };
    // Transparent black leaves d as it is.
    const auto transparent = [&](int i) __attribute__((target("avx2"))) {
        if constexpr (!sourceAlpha) return false;
        const __m256i* v = reinterpret_cast<const __m256i*>(s + i);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                            _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
        return bool(_mm256_testz_si256(any, any));
    };
    return blankRunsThenSteps<8>(n, transparent, eight);
}
#endif

}  // namespace

void blendRow(uint32_t* d, const uint32_t* s, int n, uint8_t sca, bool sourceAlpha) {
    int i = 0;
#if defined(__x86_64__)
    if (sys::hasAvx2())
        i = !sourceAlpha ? blendRowAvx2<false, false>(d, s, n, sca)
            : sca == 255 ? blendRowAvx2<true, true>(d, s, n, sca)
                         : blendRowAvx2<true, false>(d, s, n, sca);
#endif
#if defined(__SSE2__)
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i scaV = _mm_set1_epi16(sca);
    const __m128i invScaV = _mm_set1_epi16(short(255 - sca));
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i out;
        if (!sourceAlpha) {
            out = _mm_adds_epu8(scaleBytes(sv, scaV, scaV), scaleBytes(dv, invScaV, invScaV));
        } else {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) == 0xFFFF) {
                // Fully transparent black leaves d as it is, and more of it often follows (the
                // ground between the glyphs of a text).
                while (i + 20 <= n && blank64(s + i + 4)) i += 16;
                continue;
            }
            if (sca == 255) {
                const __m128i a = _mm_and_si128(sv, alphaMask);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaMask)) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);  // opaque: a copy
                    continue;
                }
            } else {
                sv = scaleBytes(sv, scaV, scaV);
            }
            // 255 - alpha of each pixel, spread over its four 16-bit lanes.
            __m128i a = _mm_srli_epi32(sv, 24);
            a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            const __m128i invLo = _mm_sub_epi16(k255, _mm_unpacklo_epi32(a, a));
            const __m128i invHi = _mm_sub_epi16(k255, _mm_unpackhi_epi32(a, a));
            out = _mm_adds_epu8(sv, scaleBytes(dv, invLo, invHi));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) d[i] = blendScalar(d[i], s[i], sca, sourceAlpha);
}

namespace {

// mixByCoverage over n pixels; fourCoverages(i) gives the coverage bytes of pixels i to i + 3
// in one word, coverageAt(i) that of pixel i.
template <class FourCoverages, class CoverageAt>
void mixRow(uint32_t* d, int n, uint32_t color, FourCoverages fourCoverages, CoverageAt coverageAt) {
    color &= 0x00FFFFFF;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i colorWords = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    const __m128i colorBytes = _mm_set1_epi32(0x00FFFFFF);
    const bool white = color == 0x00FFFFFF;
    for (; i + 4 <= n; i += 4) {
        const uint32_t four = fourCoverages(i);
        if (four == 0) continue;  // between glyphs
        // Each pixel's coverage in all four of its byte lanes.
        __m128i k = _mm_cvtsi32_si128(int(four));
        k = _mm_unpacklo_epi8(k, k);
        k = _mm_unpacklo_epi16(k, k);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(dv, zero)) == 0xFFFF) {
            // On black with alpha 0 (a text image's own ground) only the colour counts, and a
            // pixel of coverage 0 comes out 0 as it was; white comes out as the coverage itself.
            if (white) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(k, colorBytes));
                continue;
            }
            const __m128i lo = div255x8(_mm_mullo_epi16(colorWords, _mm_unpacklo_epi8(k, zero)));
            const __m128i hi = div255x8(_mm_mullo_epi16(colorWords, _mm_unpackhi_epi8(k, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
            continue;
        }
        const __m128i kLo = _mm_unpacklo_epi8(k, zero), kHi = _mm_unpackhi_epi8(k, zero);
        // color x k + old x (255 - k) <= 255 x 255 fits in 16 bits.
        const __m128i lo = div255x8(_mm_add_epi16(_mm_mullo_epi16(colorWords, kLo),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(k255, kLo))));
        const __m128i hi = div255x8(_mm_add_epi16(_mm_mullo_epi16(colorWords, kHi),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(k255, kHi))));
        const __m128i mixed = _mm_and_si128(_mm_packus_epi16(lo, hi), colorBytes);
        const __m128i untouched = _mm_cmpeq_epi32(k, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(untouched, dv), _mm_andnot_si128(untouched, mixed)));
    }
#else
    (void)fourCoverages;
#endif
    for (; i < n; ++i)
        if (const uint32_t k = coverageAt(i)) d[i] = mixByCoverage(color, d[i], k);
}

#if defined(__x86_64__)
// mixByCoverage by the alpha bytes of 32-bit coverage, eight pixels at a time and, as
// blendRowAvx2, without a branch on what each pixel holds; returns the pixels done.
__attribute__((target("avx2"), flatten)) int mixRowAvx2(uint32_t* d, const uint32_t* coverage, int n,
                                                         uint32_t color) {
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    const __m256i colorWords = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(color & 0x00FFFFFF)), zero);
    const __m256i colorBytes = _mm256_set1_epi32(0x00FFFFFF), alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
    const auto eight = [&](int i) __attribute__((target("avx2"))) {
        const __m256i cv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i kLo = alphaInEveryLane(_mm256_unpacklo_epi8(cv, zero));
        const __m256i kHi = alphaInEveryLane(_mm256_unpackhi_epi8(cv, zero));
        // color x k + old x (255 - k) <= 255 x 255 fits in 16 bits.
        const __m256i lo = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(colorWords, kLo),
                                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(kLo, k255))));
        const __m256i hi = div255x16(_mm256_add_epi16(_mm256_mullo_epi16(colorWords, kHi),
                                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(kHi, k255))));
        const __m256i mixed = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colorBytes);
        const __m256i untouched = _mm256_cmpeq_epi32(_mm256_and_si256(cv, alphaBytes), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(mixed, dv, untouched));
    };
    const auto betweenGlyphs = [&](int i) __attribute__((target("avx2"))) {
        const __m256i* v = reinterpret_cast<const __m256i*>(coverage + i);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                            _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
        return bool(_mm256_testz_si256(any, alphaBytes));
    };
    return blankRunsThenSteps<8>(n, betweenGlyphs, eight);
}
#endif

}  // namespace

void mixRowByCoverage(uint32_t* d, const uint8_t* coverage, int n, uint32_t color) {
    mixRow(
        d, n, color,
        [&](int i) {
            uint32_t four;
            std::memcpy(&four, coverage + i, 4);
            return four;
        },
        [&](int i) { return uint32_t(coverage[i]); });
}

void mixRowByCoverage(uint32_t* d, const uint32_t* coverage, int n, uint32_t color) {
    int done = 0;
#if defined(__x86_64__)
    if (sys::hasAvx2()) done = mixRowAvx2(d, coverage, n, color);
#endif
    d += done, coverage += done, n -= done;
    mixRow(
        d, n, color,
        [&](int i) {
#if defined(__SSE2__)
            // The four alpha bytes, packed into one word.
            __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i)), 24);
            a = _mm_packs_epi32(a, a);
            return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
#else
            return uint32_t(coverage[i] >> 24 | (coverage[i + 1] >> 24) << 8 | (coverage[i + 2] >> 24) << 16 |
                            (coverage[i + 3] >> 24) << 24);
#endif
        },
        [&](int i) { return coverage[i] >> 24; });
}

namespace {

#if defined(__x86_64__)
// mixGreyRowByCoverage by the alpha bytes of 32-bit coverage, sixteen pixels at a time;
// returns the pixels done. Coverage 0 needs no case of its own: d x 255 / 255 is d.
__attribute__((target("avx2"))) int mixGreyRowAvx2(uint8_t* d, uint32_t* coverage, int n, uint8_t grey, bool clearing) {
    const __m256i greyWords = _mm256_set1_epi16(grey), k255 = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i* c = reinterpret_cast<__m256i*>(coverage + i);
        // packus works within 128-bit lanes: the permutation puts the sixteen in order.
        const __m256i k = _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_srli_epi32(_mm256_loadu_si256(c), 24),
                                                                       _mm256_srli_epi32(_mm256_loadu_si256(c + 1), 24)),
                                                   0xD8);
        if (clearing) _mm256_storeu_si256(c, _mm256_setzero_si256()), _mm256_storeu_si256(c + 1, _mm256_setzero_si256());
        const __m256i old = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
        const __m256i mixed = div255x16(
            _mm256_add_epi16(_mm256_mullo_epi16(greyWords, k), _mm256_mullo_epi16(old, _mm256_xor_si256(k, k255))));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(mixed, mixed), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}

// The alpha bytes of sixteen pixels as sixteen 16-bit lanes.
QM_AVX512 inline __m256i alphaWords(const uint32_t* at) {
    return _mm512_cvtepi32_epi16(_mm512_srli_epi32(_mm512_loadu_si512(at), 24));
}

// The same thirty-two pixels at a time.
QM_AVX512 int mixGreyRowAvx512(uint8_t* d, uint32_t* coverage, int n, uint8_t grey, bool clearing) {
    const __m512i greyWords = _mm512_set1_epi16(grey), k255 = _mm512_set1_epi16(255), half = _mm512_set1_epi16(128),
                  by257 = _mm512_set1_epi16(257);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i k =
            _mm512_inserti64x4(_mm512_castsi256_si512(alphaWords(coverage + i)), alphaWords(coverage + i + 16), 1);
        if (clearing) _mm512_storeu_si512(coverage + i, _mm512_setzero_si512()), _mm512_storeu_si512(coverage + i + 16, _mm512_setzero_si512());
        const __m512i old = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)));
        const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(greyWords, k), _mm512_mullo_epi16(old, _mm512_xor_si512(k, k255)));
        const __m512i mixed = _mm512_mulhi_epu16(_mm512_add_epi16(x, half), by257);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm512_cvtepi16_epi8(mixed));
    }
    return i;
}

// The pixels of CoverageToPremultiplied as 16-bit channels, eight at a time from their coverage.
class PremultipliedWords {
public:
    __attribute__((target("avx2"))) PremultipliedWords(uint32_t red, uint32_t green, uint32_t blue)
        : factors_(_mm256_setr_epi16(short(blue), short(green), short(red), 255, short(blue), short(green), short(red),
                                     255, short(blue), short(green), short(red), 255, short(blue), short(green),
                                     short(red), 255)),
          one_(_mm256_set1_epi16(1)),
          by257_(_mm256_set1_epi16(257)),
          // The coverage of pixels 0-1 of each 128-bit lane (bytes 0 and 4), then of 2-3
          // (bytes 8 and 12), in the four 16-bit lanes of each pixel's channels.
          firstPair_(_mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0, -1, 0, -1,
                                      4, -1, 4, -1, 4, -1, 4, -1)),
          secondPair_(_mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8, -1, 8, -1, 8,
                                       -1, 12, -1, 12, -1, 12, -1, 12, -1)) {}

    // Coverage of pixels i to i + 7, each in the four lanes of its channels: pixels 0-1 and
    // 4-5 in `first`, 2-3 and 6-7 in `second`, as unpacking bytes of eight pixels orders them.
    __attribute__((target("avx2"), always_inline)) void coverage(const uint8_t* at, __m256i& first,
                                                                 __m256i& second) const {
        const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
        first = _mm256_shuffle_epi8(c, firstPair_), second = _mm256_shuffle_epi8(c, secondPair_);
    }
    // Colour x c \ 255 and alpha c: x \ 255 is (x + 1) x 257 >> 16 for every x up to 255 x 255.
    __attribute__((target("avx2"), always_inline)) __m256i channels(__m256i coverage) const {
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(coverage, factors_), one_), by257_);
    }

private:
    __m256i factors_, one_, by257_, firstPair_, secondPair_;
};

// CoverageToPremultiplied eight pixels at a time; runs of 32 zero bytes become zero pixels
// without the arithmetic. Returns the pixels done.
__attribute__((target("avx2"), flatten)) int coverageToPremultipliedAvx2(const uint8_t* coverage, int n,
                                                                         uint32_t red, uint32_t green, uint32_t blue,
                                                                         uint32_t* out) {
    const PremultipliedWords premultiplied(red, green, blue);
    const __m256i zero = _mm256_setzero_si256();
    const auto eight = [&](int i) __attribute__((target("avx2"))) {
        __m256i first, second;
        premultiplied.coverage(coverage + i, first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(premultiplied.channels(first), premultiplied.channels(second)));
    };
    const auto zerosWritten = [&](int i) __attribute__((target("avx2"))) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i));
        if (!_mm256_testz_si256(c, c)) return false;
        for (int k = 0; k < 32; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + k), zero);
        return true;
    };
    return blankRunsThenSteps<8>(n, zerosWritten, eight);
}

// blendRow at constant alpha 255 of the pixels CoverageToPremultiplied makes, straight from
// the coverage, eight at a time: s + d x (255 - c) / 255 per channel. Runs of 32 pixels
// without coverage leave d as it is. Returns the pixels done.
__attribute__((target("avx2"), flatten)) int blendCoverageRowAvx2(uint32_t* d, const uint8_t* coverage, int n,
                                                                  uint32_t red, uint32_t green, uint32_t blue) {
    const PremultipliedWords premultiplied(red, green, blue);
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    const auto eight = [&](int i) __attribute__((target("avx2"))) {
        __m256i first, second;
        premultiplied.coverage(coverage + i, first, second);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // 255 - c is c with its bits flipped; the sums stay within 255.
        const __m256i lo = _mm256_add_epi16(premultiplied.channels(first),
                                            div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(first, k255))));
        const __m256i hi = _mm256_add_epi16(premultiplied.channels(second),
                                            div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(second, k255))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    };
    const auto uncovered = [&](int i) __attribute__((target("avx2"))) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i));
        return bool(_mm256_testz_si256(c, c));
    };
    return blankRunsThenSteps<8>(n, uncovered, eight);
}

// blendCoverageRowAvx2 sixteen pixels at a time, where 512-bit registers multiply twice as
// many channels at once; it is bound by the multiplications. Returns the pixels done.
QM_AVX512 __attribute__((flatten)) int blendCoverageRowAvx512(uint32_t* d, const uint8_t* coverage, int n,
                                                              uint32_t red, uint32_t green, uint32_t blue) {
    const __m512i factors = _mm512_set1_epi64(int64_t(blue | green << 16 | uint64_t(red) << 32 | uint64_t{255} << 48));
    // As in PremultipliedWords: each 128-bit lane picks bytes 0 and 4, then 8 and 12.
    const __m512i firstPair = _mm512_set4_epi64(int64_t(0xFF04FF04FF04FF04), int64_t(0xFF00FF00FF00FF00),
                                                int64_t(0xFF04FF04FF04FF04), int64_t(0xFF00FF00FF00FF00));
    const __m512i secondPair = _mm512_set4_epi64(int64_t(0xFF0CFF0CFF0CFF0C), int64_t(0xFF08FF08FF08FF08),
                                                 int64_t(0xFF0CFF0CFF0CFF0C), int64_t(0xFF08FF08FF08FF08));
    const __m512i zero = _mm512_setzero_si512(), k255 = _mm512_set1_epi16(255), one = _mm512_set1_epi16(1),
                  half = _mm512_set1_epi16(128), by257 = _mm512_set1_epi16(257);
    const auto sixteen = [&](int i) QM_AVX512 {
        const __m512i c = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i)));
        const __m512i first = _mm512_shuffle_epi8(c, firstPair), second = _mm512_shuffle_epi8(c, secondPair);
        const __m512i dv = _mm512_loadu_si512(d + i);
        // Colour x c \ 255 as (x + 1) x 257 >> 16, d x (255 - c) / 255 rounded as (x + 128) x 257 >> 16.
        const auto premultiplied = [&](__m512i coverageWords) QM_AVX512 {
            return _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(coverageWords, factors), one), by257);
        };
        const auto underneath = [&](__m512i old, __m512i coverageWords) QM_AVX512 {
            const __m512i x = _mm512_mullo_epi16(old, _mm512_xor_si512(coverageWords, k255));
            return _mm512_mulhi_epu16(_mm512_add_epi16(x, half), by257);
        };
        const __m512i lo = _mm512_add_epi16(premultiplied(first), underneath(_mm512_unpacklo_epi8(dv, zero), first));
        const __m512i hi = _mm512_add_epi16(premultiplied(second), underneath(_mm512_unpackhi_epi8(dv, zero), second));
        _mm512_storeu_si512(d + i, _mm512_packus_epi16(lo, hi));
    };
    const auto uncovered = [&](int i) QM_AVX512 {
        const __m512i c = _mm512_loadu_si512(coverage + i);
        return _mm512_test_epi64_mask(c, c) == 0;
    };
    return blankRunsThenSteps<16>(n, uncovered, sixteen);
}
#endif

}  // namespace

void mixGreyRowByCoverage(uint8_t* d, uint32_t* coverage, int n, uint8_t grey, bool clearing) {
    int i = 0;
#if defined(__x86_64__)
    if (sys::hasAvx512()) i = mixGreyRowAvx512(d, coverage, n, grey, clearing);
    if (sys::hasAvx2()) i += mixGreyRowAvx2(d + i, coverage + i, n - i, grey, clearing);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), greyWords = _mm_set1_epi16(grey), k255 = _mm_set1_epi16(255);
    for (; i + 8 <= n; i += 8) {
        __m128i* c = reinterpret_cast<__m128i*>(coverage + i);
        // Coverage up to 255 passes the signed saturation unchanged.
        const __m128i k = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c), 24), _mm_srli_epi32(_mm_loadu_si128(c + 1), 24));
        if (clearing) _mm_storeu_si128(c, zero), _mm_storeu_si128(c + 1, zero);
        const __m128i old = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)), zero);
        const __m128i mixed =
            div255x8(_mm_add_epi16(_mm_mullo_epi16(greyWords, k), _mm_mullo_epi16(old, _mm_xor_si128(k, k255))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(mixed, mixed));
    }
#endif
    for (int k = i; k < n; ++k) d[k] = uint8_t(div255(grey * (coverage[k] >> 24) + d[k] * (255 - (coverage[k] >> 24))));
    if (clearing) std::memset(coverage + i, 0, size_t(n - i) * 4);
}

void mixGreyRowByCoverage(uint8_t* d, const uint8_t* coverage, int n, uint8_t grey) {
    for (int i = 0; i < n; ++i) d[i] = uint8_t(div255(grey * coverage[i] + d[i] * (255 - coverage[i])));
}

void blendCoverageRow(uint32_t* d, const uint8_t* coverage, int n, uint32_t color) {
    int i = 0;
#if defined(__x86_64__)
    const uint32_t red = color & 0xFF, green = color >> 8 & 0xFF, blue = color >> 16 & 0xFF;
    if (sys::hasAvx512()) i = blendCoverageRowAvx512(d, coverage, n, red, green, blue);
    if (sys::hasAvx2()) i += blendCoverageRowAvx2(d + i, coverage + i, n - i, red, green, blue);
#endif
    // Elsewhere the pixels are made a stretch at a time and blended as AlphaBlend does.
    uint32_t pixels[64];
    for (; i < n; i += 64) {
        const int count = std::min(64, n - i);
        CoverageToPremultiplied(coverage + i, count, color, pixels);
        blendRow(d + i, pixels, count, 255, true);
    }
}

}  // namespace detail

void CoverageToPremultiplied(const uint8_t* coverage, int n, COLORREF color, uint32_t* out) {
    const uint32_t red = color & 0xFF, green = color >> 8 & 0xFF, blue = color >> 16 & 0xFF;
    int i = 0;
#if defined(__x86_64__)
    if (sys::hasAvx2()) i = detail::coverageToPremultipliedAvx2(coverage, n, red, green, blue, out);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), by257 = _mm_set1_epi16(257);
    const __m128i factors = _mm_setr_epi16(short(blue), short(green), short(red), 255, short(blue), short(green),
                                           short(red), 255);
    const auto channels = [&](__m128i words) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(words, factors), one), by257);
    };
    for (; i + 4 <= n; i += 4) {
        uint32_t four;
        std::memcpy(&four, coverage + i, 4);
        // Each coverage byte four times over: the bytes of its pixel.
        __m128i c = _mm_cvtsi32_si128(int(four));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(channels(_mm_unpacklo_epi8(c, zero)), channels(_mm_unpackhi_epi8(c, zero))));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = coverage[i];
        out[i] = blue * c / 255 | (green * c / 255) << 8 | (red * c / 255) << 16 | c << 24;
    }
}

}  // namespace gdi
