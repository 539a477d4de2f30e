#include "engine/core/wall_clock.h"

#include <chrono>
#include <cmath>

#include "engine/core/scene.h"

namespace engine {

WallClock& WallClock::Of(Scene& scene) {
    return scene.System<WallClock>();
}

int64_t WallClock::Now() const {
    if (system)
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    return start + static_cast<int64_t>(std::floor(scene.GetTime().unscaledTime + passed));
}

void WallClock::Simulate(int64_t at) {
    system = false;
    // Counted from the scene's start, so the reading is `at` now.
    start = at - static_cast<int64_t>(std::floor(scene.GetTime().unscaledTime + passed));
}

void WallClock::Pass(double seconds) {
    if (seconds > 0) passed += seconds;
}

void WallClock::UseSystemClock() {
    system = true;
}

}  // namespace engine
