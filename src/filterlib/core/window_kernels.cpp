#include "filterlib/core/window_kernels.h"

#include <cstddef>

#include "platform/sys/cpu_features.h"
#include "platform/sys/intrinsics.h"

#define QM_LANE_BYTES 16
#define QM_LANES_NAMESPACE lanes16
#include "filterlib/core/window_kernels.inc"
#undef QM_LANE_BYTES
#undef QM_LANES_NAMESPACE

#if defined(__x86_64__)
// Every function of the 32-byte copy is compiled for AVX2, and only those; clang spells
// that with its own pragma, which puts the same target attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define QM_LANE_BYTES 32
#define QM_LANES_NAMESPACE lanes32
#include "filterlib/core/window_kernels.inc"
#undef QM_LANE_BYTES
#undef QM_LANES_NAMESPACE
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace filterlib {

// The product exceeds x / d by x e / (d 2^shift), e = magic d - 2^shift, which stays below
// the 1/d that would carry it to the next whole number while x e < 2^shift.
bool windowDivision(uint32_t divisor, uint64_t largest, int bits, WindowDivision& division) {
    for (int shift = 63; shift >= bits; --shift) {
        const uint64_t power = uint64_t(1) << shift, magic = (power - 1) / divisor + 1;
        if (magic >> bits) continue;
        if (largest * (magic * divisor - power) < power) {
            division.magic = uint32_t(magic);
            division.shift = shift;
            return true;
        }
    }
    return false;
}

bool floatWindowDivision(uint32_t divisor, WindowDivision& division) {
    if (divisor > kLargestFloatDivisor) return false;
    division.reciprocal = 1.0f / float(divisor);
    return true;
}

const WindowKernels& windowKernels() {
#if defined(__x86_64__)
    if (sys::hasAvx2()) return lanes32::kKernels;
#endif
    return lanes16::kKernels;
}

}  // namespace filterlib
