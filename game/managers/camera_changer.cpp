/*
 * Brings the highlight camera in or out by changing its priority, and aims it in the same call.
 */
#include "game/managers/camera_changer.h"

#include "engine/core/type_builder.h"

namespace game {

void CameraChanger::Describe(engine::TypeBuilder<CameraChanger>& t) {
    t.Field("arcadeCamera", &CameraChanger::arcadeCamera);
    t.Field("highlightCamera", &CameraChanger::highlightCamera, engine::Required);
}

void CameraChanger::EnableHighLightCamera(bool toEnable, engine::Transform* target) {
    engine::VirtualCamera* camera = highlightCamera.Get();
    if (!camera) return;
    // Both targets are replaced when lowering too, so passing null then releases the old target.
    camera->follow = target;
    camera->lookAt = target;
    camera->priority = toEnable ? kRaisedPriority : kLoweredPriority;
}

}  // namespace game
