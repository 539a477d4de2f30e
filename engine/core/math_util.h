#pragma once
// Rotation helpers in the scene's convention: y up, z forward, x right; a positive angle about
// an axis turns the next axis towards the one after (about y: +z towards +x). Euler angles are in
// degrees and applied z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr glm::vec3 kForward{0, 0, 1};
inline constexpr glm::vec3 kUp{0, 1, 0};
inline constexpr glm::vec3 kRight{1, 0, 0};

glm::quat EulerDegrees(const glm::vec3& degrees);
glm::vec3 ToEulerDegrees(const glm::quat& rotation);  // each angle in [0, 360)

// The rotation that faces along `forward` with `up` as up; identity for a zero direction.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);

// Angle in degrees between two rotations, along the shortest arc.
float AngleDegrees(const glm::quat& a, const glm::quat& b);

// Turns `from` towards `to` by at most maxDegrees along the shortest arc; lands on `to` exactly
// when the remaining angle is within the allowance.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

bool IsFinite(const glm::vec3& v);
bool IsFinite(const glm::quat& q);

}  // namespace engine
