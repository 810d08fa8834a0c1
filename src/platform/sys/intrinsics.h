#pragma once
// The x86 vector intrinsics, for the files with loops beyond the SSE2 baseline. Each such loop
// carries its own target attribute and runs only where cpu_features.h says its level is in
// force.

#if defined(__x86_64__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 conversions pass an undefined vector through a full mask, which it then
// reports as maybe used uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

// The features of VectorLevel::avx512.
#define QM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
#endif
