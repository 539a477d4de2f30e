#pragma once
// Keeps an object (a world-space label) facing the way the camera faces.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class CameraLook : public engine::Component {
public:
    // Replaced before the first frame by the main camera, when the scene has one.
    engine::Ref<engine::Transform> mainCam;

    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<CameraLook>& t);
};

}  // namespace game
