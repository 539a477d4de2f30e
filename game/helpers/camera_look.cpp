/*
 * Copies the main camera's forward direction each frame rather than aiming at its position, so
 * labels away from the screen centre are not skewed.
 */
#include "game/helpers/camera_look.h"

#include "engine/camera/camera.h"
#include "engine/core/type_builder.h"

namespace game {

void CameraLook::Describe(engine::TypeBuilder<CameraLook>& t) {
    t.Field("mainCam", &CameraLook::mainCam);
}

void CameraLook::Start() {
    if (engine::Camera* camera = engine::Camera::Main(scene())) mainCam = camera->transform();
}

void CameraLook::LateUpdate() {
    if (engine::Transform* camera = mainCam.Get()) transform().SetForward(camera->Forward());
}

}  // namespace game
