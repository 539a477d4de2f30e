#pragma once
// Sits on the main camera and drives its transform from the virtual cameras. Every late frame
// it picks the live virtual camera of highest priority (ties: the one made live last); when the
// pick changes it blends from where the camera is to the new camera's pose over blendTime
// seconds, eased in and out, then keeps following it. Without a live virtual camera the camera
// stays where it is. The first pick, with none before it, is a cut.
#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_builder.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    float blendTime = 0.5f;        // seconds; 0 or less cuts
    bool ignoreTimeScale = false;  // blend in real seconds, also while the game is slowed

    VirtualCamera* LiveCamera() const { return live.Get(); }
    bool IsBlending() const { return blending; }

    void LateUpdate() override;

    static void Describe(TypeBuilder<CameraBrain>& t);

private:
    Ref<VirtualCamera> live;
    bool hadLive = false;  // a camera was live before, even if it has gone since
    bool blending = false;
    CameraPose blendFrom;
    double blendElapsed = 0;
    double blendDuration = 0;
};

}  // namespace engine
