#include "engine/camera/camera_brain.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/virtual_camera.h"
#include "engine/camera/virtual_camera_registry.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
float EaseInOut(float t) {
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
    t.Field("blendTime", &CameraBrain::blendTime);
    t.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

void CameraBrain::LateUpdate() {
    auto* registry = scene().FindSystem<VirtualCameraRegistry>();
    VirtualCamera* best = registry ? registry->Best() : nullptr;
    if (!best) {
        curLive.Reset();
        curBlending = false;
        return;
    }

    Transform& t = transform();
    if (best != curLive.Get()) {
        // Blend from the pose on screen, which is mid-blend when the pick changes during one.
        curBlending = curHadLive && blendTime > 0;
        curBlendFrom = {t.Position(), t.Rotation()};
        curBlendElapsed = 0;
        curBlendDuration = blendTime;
        curLive = best;
        curHadLive = true;
    }

    CameraPose target = best->Evaluate();
    if (curBlending) {
        const Time& time = FrameTime();
        curBlendElapsed += ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
        // Frame times are floats: sixty frames of 1/60 must finish a one-second blend.
        float progress = static_cast<float>(glm::clamp(curBlendElapsed / curBlendDuration + 1e-6, 0.0, 1.0));
        float e = EaseInOut(progress);
        target.position = glm::mix(curBlendFrom.position, target.position, e);
        target.rotation = glm::slerp(curBlendFrom.rotation, target.rotation, e);
        if (progress >= 1.0f) curBlending = false;
    }
    t.SetPosition(target.position);
    t.SetRotation(glm::normalize(target.rotation));
}

}  // namespace engine
