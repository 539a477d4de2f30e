#include "engine/core/random.h"

#include <random>

namespace engine {

struct Random::Engine {
    std::mt19937 generator;
};

Random::Random(uint32_t seed) : engine(std::make_unique<Engine>(Engine{std::mt19937(seed)})) {}
Random::~Random() = default;
Random::Random(Random&&) noexcept = default;
Random& Random::operator=(Random&&) noexcept = default;

void Random::Seed(uint32_t seed) {
    engine->generator.seed(seed);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Width as 64-bit: maxExclusive - min may not fit in an int.
    uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    std::mt19937& g = engine->generator;
    // Two draws in two statements: within one expression their order is the compiler's choice,
    // and the same seed must give the same numbers on every build (gcc, clang, the web's).
    const uint64_t high = g();
    const uint64_t low = g();
    uint64_t draw = (high << 32 | low) % width;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw));
}

float Random::Value() {
    return static_cast<float>(engine->generator() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
