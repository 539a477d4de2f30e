#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
constexpr float kMinDepth = 1e-6f;

// Searches depth first, a parent before its children. An inactive object ends the search of its
// whole branch, which is why ActiveSelf is enough here. A tagged object without a live camera does
// not stop the walk.
Camera* FindMain(const GameObject& object) {
    if (!object.ActiveSelf()) return nullptr;
    if (object.CompareTag("MainCamera"))
        if (Camera* c = object.GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
    for (const Transform* child : object.transform().Children())
        if (Camera* c = FindMain(child->gameObject())) return c;
    return nullptr;
}
}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("near", &Camera::near);
    t.Field("far", &Camera::far);
    t.Field("aspect", &Camera::aspect);
    t.Field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView);
}

void Camera::Awake() {
    // NaN differs from every value, itself included, so a NaN field is reported too.
    if (SafeFieldOfView() != fieldOfView || SafeNear() != near || SafeFar() != far || SafeAspect() != aspect)
        Log::Warning("Camera on '" + gameObject().Path() + "': unusable lens (fieldOfView " +
                     std::to_string(fieldOfView) + ", near " + std::to_string(near) + ", far " +
                     std::to_string(far) + ", aspect " + std::to_string(aspect) +
                     "); using the nearest usable one");
}

float Camera::SafeFieldOfView() const {
    return std::isfinite(fieldOfView) ? glm::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
}
float Camera::SafeNear() const {
    return std::isfinite(near) && near > 0 ? near : 0.01f;
}
// Measured against the corrected near plane: near 0.3 with far 0.2 gives a far of 300.
float Camera::SafeFar() const {
    float n = SafeNear();
    return std::isfinite(far) && far > n ? far : n * 1000.0f;
}
float Camera::SafeAspect() const {
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
}

float Camera::VerticalFieldOfView() const {
    const float own = SafeFieldOfView();
    if (!(std::isfinite(minHorizontalFieldOfView) && minHorizontalFieldOfView > 0.0f)) return own;
    const float across = glm::radians(std::min(minHorizontalFieldOfView, 179.0f)) * 0.5f;
    const float wanted = glm::degrees(2.0f * std::atan(std::tan(across) / SafeAspect()));
    return std::max(own, std::min(wanted, kMaxFieldOfView));
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // The conjugate undoes a rotation only for a unit quaternion, hence the normalize.
    glm::mat4 toLocal = glm::mat4_cast(glm::conjugate(glm::normalize(t.Rotation())));
    toLocal = glm::translate(toLocal, -t.Position());
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * toLocal;
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(VerticalFieldOfView()), SafeAspect(), SafeNear(), SafeFar());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = transform();
    glm::vec3 local = glm::conjugate(glm::normalize(t.Rotation())) * (world - t.Position());
    float depth = local.z;
    // A point in the camera's own plane has no projection; nudging it keeps the result finite,
    // and its depth of 0 still says it is not in front.
    float divisor = std::abs(depth) < kMinDepth ? std::copysign(kMinDepth, depth) : depth;
    float tanHalf = std::tan(glm::radians(VerticalFieldOfView()) * 0.5f);
    float x = local.x / (divisor * tanHalf * SafeAspect());
    float y = local.y / (divisor * tanHalf);
    return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, depth};
}

float Camera::ViewHeightAt(float depth) const {
    return 2.0f * depth * std::tan(glm::radians(VerticalFieldOfView()) * 0.5f);
}

Camera* Camera::Main(Scene& scene) {
    for (const GameObject* root : scene.Roots())
        if (Camera* c = FindMain(*root)) return c;
    return nullptr;
}

}  // namespace engine
