/*
 * Rotates a vector by a matrix built once, on first use: (0, 0, 1) becomes about (0.707, 0,
 * 0.707).
 */
#include "game/helpers/helpers.h"

#include <glm/gtc/matrix_transform.hpp>

namespace game {
namespace {
const glm::mat4& IsoMatrix() {
    static const glm::mat4 isoMatrix = glm::rotate(glm::mat4(1.0f), 0.7853982f, glm::vec3(0, 1, 0));
    return isoMatrix;
}
}  // namespace

glm::vec3 Helpers::ToIso(const glm::vec3& input) {
    return glm::vec3(IsoMatrix() * glm::vec4(input, 1.0f));
}

}  // namespace game
