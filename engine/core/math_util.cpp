/*
 * Converts between Euler angles, directions and quaternions, and measures and limits turns.
 * ToEulerDegrees undoes EulerDegrees up to equivalent angles, and RotateTowards sizes its step by
 * AngleDegrees. The functions share no state.
 */
#include "engine/core/math_util.h"

#include <cmath>

namespace engine {

glm::quat EulerDegrees(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, kRight);
    glm::quat qy = glm::angleAxis(r.y, kUp);
    glm::quat qz = glm::angleAxis(r.z, kForward);
    return glm::normalize(qy * qx * qz);
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
    // Inverse of qy * qx * qz, read off the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Column 2 is the turned forward axis and its y is -sin(x). Rounding can push it just past 1,
    // where asin gives NaN.
    float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        d[i] = std::fmod(d[i], 360.0f);
        if (d[i] < 0) d[i] += 360.0f;
        // A tiny negative such as -1e-6 becomes exactly 360 when 360 is added in float.
        if (d[i] >= 360.0f) d[i] -= 360.0f;
    }
    return d;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    // Negated so that a NaN length also ends here.
    if (!(len > 1e-6f)) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // With up parallel to f the cross product vanishes, so another axis stands in.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::abs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: where x, y and z end up
    return glm::normalize(glm::quat_cast(m));
}

float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the abs.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(glm::min(d, 1.0f)));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = AngleDegrees(from, to);
    // The second test keeps the division below off a near-zero angle when maxDegrees is zero or
    // less.
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    glm::quat target = glm::dot(from, to) < 0 ? -to : to;  // shortest arc
    // 90 degrees apart with 30 allowed gives a fraction of 1/3.
    return glm::normalize(glm::slerp(from, target, maxDegrees / angle));
}

bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine
