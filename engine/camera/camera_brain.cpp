/*
 * Each late frame asks the registry for the best virtual camera, evaluates its pose and writes it
 * to this object's transform, mixed with a stored start pose while a blend runs. The target is
 * evaluated anew each frame, so a blend towards a moving camera ends on it without a jump.
 */
#include "engine/camera/camera_brain.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/virtual_camera.h"
#include "engine/camera/virtual_camera_registry.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// Flat at both ends: 0.25 gives about 0.16, 0.5 gives 0.5.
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
    // hadLive stays set, so the next camera after a gap is blended in, not cut to.
    if (!best) {
        live.Reset();
        blending = false;
        return;
    }

    Transform& t = transform();
    if (best != live.Get()) {
        // Blend from the pose on screen, which is mid-blend when the pick changes during one.
        blending = hadLive && blendTime > 0;
        blendFrom = {t.Position(), t.Rotation()};
        blendElapsed = 0;
        // A copy, so changing blendTime during a blend affects only the next one.
        blendDuration = blendTime;
        live = best;
        hadLive = true;
    }

    CameraPose target = best->Evaluate();
    if (blending) {
        const Time& time = FrameTime();
        blendElapsed += ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
        // Frame times are floats: sixty frames of 1/60 must finish a one-second blend.
        float progress = static_cast<float>(glm::clamp(blendElapsed / blendDuration + 1e-6, 0.0, 1.0));
        float e = EaseInOut(progress);
        target.position = glm::mix(blendFrom.position, target.position, e);
        target.rotation = glm::slerp(blendFrom.rotation, target.rotation, e);
        if (progress >= 1.0f) blending = false;
    }
    t.SetPosition(target.position);
    t.SetRotation(glm::normalize(target.rotation));
}

}  // namespace engine
