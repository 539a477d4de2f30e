/*
 * Works out a virtual camera's pose from its targets, and keeps the scene's registry informed as
 * the component is enabled and disabled. The brain evaluates just the camera it picked, so the
 * others stay where they were last put.
 */
#include "engine/camera/virtual_camera.h"

#include "engine/camera/virtual_camera_registry.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"

namespace engine {

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("follow", &VirtualCamera::follow);
    t.Field("lookAt", &VirtualCamera::lookAt);
    t.Field("priority", &VirtualCamera::priority);
    t.Field("followOffset", &VirtualCamera::followOffset);
}

CameraPose VirtualCamera::Evaluate() {
    Transform& t = transform();
    // The position comes first, because the look direction below is measured from it.
    if (Transform* target = follow.Get()) t.SetPosition(target->Position() + followOffset);
    if (Transform* target = lookAt.Get()) {
        glm::vec3 direction = target->Position() - t.Position();
        // Standing on the target gives no direction: keep the last rotation.
        if (glm::dot(direction, direction) > 1e-10f) t.SetRotation(LookRotation(direction, kUp));
    }
    return {t.Position(), t.Rotation()};
}

void VirtualCamera::OnEnable() {
    scene().System<VirtualCameraRegistry>().Add(*this);
}

void VirtualCamera::OnDisable() {
    // Without a registry there is nothing to leave.
    if (auto* registry = scene().FindSystem<VirtualCameraRegistry>()) registry->Remove(*this);
}

}  // namespace engine
