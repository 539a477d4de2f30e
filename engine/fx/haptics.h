#pragma once
// Haptic feedback: the game asks for one rigid-impact pulse at a time. Every pulse is counted;
// a delivered one also reaches the motor the platform sets (a gamepad's rumble on desktop, a
// phone's vibrator on a port), when there is one.
#include <cstdint>

#include "engine/core/scene_system.h"

namespace engine {

class Scene;

// What makes a pulse felt. Owned by the platform, which outlives the scenes it is set on.
class HapticsMotor {
public:
    virtual ~HapticsMotor() = default;
    // One short rigid-impact pulse; called on the main thread, allocation-free.
    virtual void Pulse() = 0;
};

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

    // Null: pulses are only counted.
    void SetMotor(HapticsMotor* motor) { this->motor = motor; }

private:
    int64_t pulses = 0;
    int64_t requests = 0;
    bool enabled = true;
    HapticsMotor* motor = nullptr;
};

}  // namespace engine
