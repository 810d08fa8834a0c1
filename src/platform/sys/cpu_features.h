#pragma once
// The processor's vector features, queried once for the whole program. Every loop written for
// a feature beyond the x86-64 baseline (SSE2) asks here whether it may run, and a cap lowers
// what the answers allow: tests set it to run the narrower loops, and the plain ones, on a
// processor that has more. Every level gives the same bytes; only the speed differs.

#include <atomic>
#include <optional>
#include <string_view>

namespace sys {

// Each level includes the ones below it. avx512 means F, BW and VL together.
enum class VectorLevel : int { none, ssse3, avx2, avx512 };

// What the processor and the system (which must save the wider registers) support.
VectorLevel detectedVectorLevel();

namespace detail {
// The level in force, the detected one held at the cap; -1 until first queried.
extern constinit std::atomic<int> vectorLevelInForce;
VectorLevel firstVectorLevel();
}  // namespace detail

// Called in inner loops: after the first call, one load.
inline VectorLevel vectorLevel() {
    const int level = detail::vectorLevelInForce.load(std::memory_order_relaxed);
    return level >= 0 ? VectorLevel(level) : detail::firstVectorLevel();
}
inline bool hasSsse3() { return vectorLevel() >= VectorLevel::ssse3; }
inline bool hasAvx2() { return vectorLevel() >= VectorLevel::avx2; }
inline bool hasAvx512() { return vectorLevel() >= VectorLevel::avx512; }

// The highest level the loops may take from now on (the program never sets it). Set it while
// no other thread runs vector loops, as a test does between its steps.
void capVectorLevel(VectorLevel cap);
VectorLevel vectorCap();

// "none", "ssse3", "avx2", "avx512", and back (nothing for another name).
std::string_view vectorLevelName(VectorLevel level);
std::optional<VectorLevel> vectorLevelNamed(std::string_view name);

// Caps the level for its lifetime, then puts the cap back as it was.
class VectorCap {
public:
    explicit VectorCap(VectorLevel cap) : previous_(vectorCap()) { capVectorLevel(cap); }
    ~VectorCap() { capVectorLevel(previous_); }
    VectorCap(const VectorCap&) = delete;
    VectorCap& operator=(const VectorCap&) = delete;

private:
    VectorLevel previous_;
};

}  // namespace sys
