#pragma once
// Seeded random numbers: the same seed gives the same run.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 1) : engine(seed) {}
    void Seed(uint32_t seed) { engine.seed(seed); }
    // A uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // A uniform float in [min, max].
    float Range(float min, float max);
    float Value();  // [0, 1)

private:
    std::mt19937 engine;
};

}  // namespace engine
