/*
 * Checks the vector-level cap. While a scoped VectorCap lives, the cap in force is its level, and
 * the effective level is the lower of the cap and what the processor reports. The three has
 * queries must agree with that level, and nested caps restore the outer one when they end. Level
 * names must round-trip, and lookup by name accepts only exact names.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sys/cpu_features.h"

namespace {

using sys::VectorLevel;

// The level in force follows the cap down and back up, never above what the processor has,
// and the three questions agree with it.
TEST(CpuFeatures, TheCapHoldsTheLevelAtOrBelowIt) {
    const VectorLevel detected = sys::detectedVectorLevel();
    for (const VectorLevel cap : {VectorLevel::avx512, VectorLevel::avx2, VectorLevel::ssse3, VectorLevel::none}) {
        const sys::VectorCap capped(cap);
        SCOPED_TRACE(sys::vectorLevelName(cap));
        EXPECT_EQ(sys::vectorCap(), cap);
        // For example, on a processor detected at avx2, a cap of avx512 leaves avx2 in force, and
        // a cap of ssse3 gives ssse3.
        EXPECT_EQ(sys::vectorLevel(), std::min(cap, detected));
        EXPECT_EQ(sys::hasSsse3(), sys::vectorLevel() >= VectorLevel::ssse3);
        EXPECT_EQ(sys::hasAvx2(), sys::vectorLevel() >= VectorLevel::avx2);
        EXPECT_EQ(sys::hasAvx512(), sys::vectorLevel() >= VectorLevel::avx512);
    }
    {
        const sys::VectorCap none(VectorLevel::none);
        {
            // The inner cap raises the level above the outer none while it lives.
            const sys::VectorCap avx2(VectorLevel::avx2);
            EXPECT_EQ(sys::vectorLevel(), std::min(VectorLevel::avx2, detected));
        }
        // When the inner cap is destroyed, the outer cap of none is back in force.
        EXPECT_EQ(sys::vectorLevel(), VectorLevel::none);
    }
    // After every scoped cap has ended, the level again follows whatever cap remains, still
    // bounded by the processor.
    EXPECT_EQ(sys::vectorLevel(), std::min(sys::vectorCap(), detected));
}

TEST(CpuFeatures, LevelsByName) {
    for (const VectorLevel level : {VectorLevel::none, VectorLevel::ssse3, VectorLevel::avx2, VectorLevel::avx512})
        EXPECT_EQ(sys::vectorLevelNamed(sys::vectorLevelName(level)), level);
    EXPECT_EQ(sys::vectorLevelName(VectorLevel::avx512), "avx512");
    // Lookup is exact: a different case, an extra suffix, a trailing space or the empty name all
    // give no level.
    for (const char* other : {"", "AVX2", "sse2", "avx512f", "avx2 "})
        EXPECT_FALSE(sys::vectorLevelNamed(other).has_value()) << other;
}

}  // namespace
