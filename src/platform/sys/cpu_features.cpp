/*
 * Finds the processor's vector level once and keeps the level in force, the detected one held at
 * the cap, in an atomic that the inline vectorLevel reads. The first query fills that atomic, and
 * capVectorLevel overwrites it at once, so a new cap takes effect without waiting for a query.
 */
#include "platform/sys/cpu_features.h"

#include <algorithm>

namespace sys {

namespace {

// Starts at the highest level, so that until a cap is set the detected level stands unchanged.
constinit std::atomic<int> cap{int(VectorLevel::avx512)};

VectorLevel detect() {
#if defined(__x86_64__)
    // The compiler's checks include the system's: a level whose registers the system does not
    // save counts as absent.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2"))
        return VectorLevel::avx512;
    if (__builtin_cpu_supports("avx2")) return VectorLevel::avx2;
    if (__builtin_cpu_supports("ssse3")) return VectorLevel::ssse3;
#endif
    return VectorLevel::none;
}

constexpr std::string_view kNames[] = {"none", "ssse3", "avx2", "avx512"};

}  // namespace

namespace detail {

constinit std::atomic<int> vectorLevelInForce{-1};

VectorLevel firstVectorLevel() {
    // For example, with avx2 detected and no cap, this gives min(2, 3) = 2.
    int level = std::min(int(detectedVectorLevel()), cap.load(std::memory_order_relaxed));
    // A cap set meanwhile has stored its own level, which stands.
    int unknown = -1;
    // On failure, compare_exchange writes the value already stored into `unknown`, and that value
    // is returned.
    if (!vectorLevelInForce.compare_exchange_strong(unknown, level, std::memory_order_relaxed)) level = unknown;
    return VectorLevel(level);
}

}  // namespace detail

VectorLevel detectedVectorLevel() {
    static const VectorLevel detected = detect();
    return detected;
}

void capVectorLevel(VectorLevel level) {
    cap.store(int(level), std::memory_order_relaxed);
    // Held at the detected level: a cap of avx512 on an ssse3 processor stores 1, not 3.
    detail::vectorLevelInForce.store(std::min(int(detectedVectorLevel()), int(level)), std::memory_order_relaxed);
}

VectorLevel vectorCap() { return VectorLevel(cap.load(std::memory_order_relaxed)); }

// Indexed by the enum's value, so the names must stay in the enum's order.
std::string_view vectorLevelName(VectorLevel level) { return kNames[int(level)]; }

std::optional<VectorLevel> vectorLevelNamed(std::string_view name) {
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (kNames[i] == name) return VectorLevel(i);
    return std::nullopt;
}

}  // namespace sys
