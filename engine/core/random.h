#pragma once
// Seeded random numbers: the same seed gives the same run. The generator lives in random.cpp,
// so the scene's header does not compile <random>.
#include <cstdint>
#include <memory>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 1);
    ~Random();
    Random(Random&&) noexcept;
    Random& operator=(Random&&) noexcept;

    void Seed(uint32_t seed);
    // A uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // A uniform float in [min, max].
    float Range(float min, float max);
    float Value();  // [0, 1)

private:
    struct Engine;
    std::unique_ptr<Engine> engine;
};

}  // namespace engine
