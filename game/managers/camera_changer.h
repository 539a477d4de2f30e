#pragma once
// Raises and lowers the highlight camera. The play camera's priority is set in the scene between
// the two used here, so the highlight wins while raised and loses while lowered.
#include <cstdint>

#include "engine/camera/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace game {

class CameraChanger : public engine::Component {
public:
    static constexpr int32_t kRaisedPriority = 20;
    static constexpr int32_t kLoweredPriority = 1;

    engine::Ref<engine::VirtualCamera> arcadeCamera;
    engine::Ref<engine::VirtualCamera> highlightCamera;

    // Points the highlight camera's follow and look-at targets at `target` (none is allowed)
    // and raises it, or lowers it.
    void EnableHighLightCamera(bool toEnable, engine::Transform* target);

    static void Describe(engine::TypeBuilder<CameraChanger>& t);
};

}  // namespace game
