#pragma once
// Haptic feedback: the game asks for one rigid-impact pulse at a time. Desktop has no haptic
// motor, so pulses are only counted; a port to a device with one drives it from RigidImpact.
#include <cstdint>

#include "engine/core/scene_system.h"

namespace engine {

class Scene;

class Haptics : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit Haptics(Scene& scene) : SceneSystem(scene) {}

    static Haptics& Of(Scene& scene);

    void RigidImpact();
    // Pulses delivered: requests made while enabled.
    int64_t PulseCount() const { return pulses; }
    // Every request, delivered or not.
    int64_t RequestCount() const { return requests; }

    // The player's vibration setting; off: requests are not delivered.
    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }

private:
    int64_t pulses = 0;
    int64_t requests = 0;
    bool enabled = true;
};

}  // namespace engine
