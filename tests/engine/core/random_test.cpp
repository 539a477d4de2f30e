#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// A seed names one run on every build: an integer is made of the first draw above the second,
// whichever compiler built the game.
TEST(RandomTest, AnIntegerTakesItsHighHalfFromTheFirstDraw) {
    for (uint32_t seed : {1u, 7u, 123456u}) {
        SCOPED_TRACE(seed);
        std::mt19937 reference(seed);
        engine::Random random(seed);
        for (int i = 0; i < 100; ++i) {
            const uint64_t high = reference();
            const uint64_t low = reference();
            // Not 2^32 - 1 wide: modulo that, both orders give the same number.
            const uint64_t width = 1000000007;
            ASSERT_EQ(random.Range(0, 1000000007), static_cast<int>((high << 32 | low) % width));
        }
    }
}

}  // namespace
