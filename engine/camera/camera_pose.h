#pragma once
// Where a camera stands and how it is turned, in world space.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

}  // namespace engine
