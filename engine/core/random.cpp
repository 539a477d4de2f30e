#include "engine/core/random.h"

namespace engine {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Width as 64-bit: maxExclusive - min may not fit in an int.
    uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    uint64_t draw = (static_cast<uint64_t>(engine()) << 32 | engine()) % width;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw));
}

float Random::Value() {
    return static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
