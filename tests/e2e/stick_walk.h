#pragma once
// Walking the baker through the shipped shop with the virtual stick, as a player would.
#include <cmath>
#include <functional>
#include <glm/glm.hpp>

#include "engine/core/transform.h"
#include "engine/input/virtual_stick.h"

namespace testing {

// The stick reading that runs the player along world direction `d`: the player turns the
// reading by 45 degrees (the camera's diagonal), so turn it back the other way.
inline glm::vec2 StickFor(glm::vec3 d) {
    const float c = std::cos(glm::radians(45.0f));
    return glm::normalize(glm::vec2(d.x * c - d.z * c, d.x * c + d.z * c));
}

// Steers `body` with `stick` towards `target` until within `radius` of it (on the floor), then
// lets go of the stick; `frame` runs one frame of `frameTime`. False if `seconds` pass first.
inline bool WalkWithStick(engine::VirtualStick& stick, const engine::Transform& body, glm::vec3 target,
                          float radius, float seconds, float frameTime, const std::function<void()>& frame) {
    for (float t = 0; t < seconds; t += frameTime) {
        const glm::vec3 at = body.Position();
        const glm::vec3 d(target.x - at.x, 0, target.z - at.z);
        if (glm::length(d) < radius) {
            stick.SetInput(glm::vec2(0));
            frame();
            return true;
        }
        stick.SetInput(StickFor(d));
        frame();
    }
    stick.SetInput(glm::vec2(0));
    return false;
}

// Runs frames until `done` holds; false if `seconds` pass first.
inline bool WaitFrames(const std::function<bool()>& done, float seconds, float frameTime,
                       const std::function<void()>& frame) {
    for (float t = 0; t < seconds; t += frameTime) {
        if (done()) return true;
        frame();
    }
    return done();
}

}  // namespace testing
