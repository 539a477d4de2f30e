#pragma once
// The calendar time a scene reads, for what happens while the game is closed: whole seconds
// since 1970-01-01 UTC. Simulated unless told otherwise: a start plus the scene's unscaled
// seconds (and the seconds a pause passed), so a seeded headless run and its replay read the same
// times every run. The window game reads the machine's clock; tests set the time by hand.
#include <cstdint>

#include "engine/core/scene_system.h"

namespace engine {

class Scene;

class WallClock : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    // Where a simulated clock starts unless set: 2027-01-01 00:00:00 UTC.
    static constexpr int64_t kSimulatedStart = 1798761600;

    explicit WallClock(Scene& scene) : SceneSystem(scene) {}
    static WallClock& Of(Scene& scene);

    int64_t Now() const;

    // From now on: `start` plus the scene's unscaled seconds since the scene started.
    void Simulate(int64_t start);
    // From now on: the machine's clock, whatever it says (it may jump either way).
    void UseSystemClock();
    // Time that went by while the scene did not run (a pause): a simulated clock moves on by it,
    // the scene's own time does not.
    void Pass(double seconds);
    bool IsSimulated() const { return !system; }
    // The simulated clock's start (meaningless for the machine's clock).
    int64_t SimulatedStart() const { return start; }

private:
    int64_t start = kSimulatedStart;
    double passed = 0;  // seconds passed outside the scene's frames
    bool system = false;
};

}  // namespace engine
