#pragma once
#include <glm/glm.hpp>

namespace game {

class Helpers {
public:
    // Turns a stick reading by 45 degrees about the vertical axis, so that screen-up runs
    // along the diagonal of the isometric camera.
    static glm::vec3 ToIso(const glm::vec3& input);
};

}  // namespace game
