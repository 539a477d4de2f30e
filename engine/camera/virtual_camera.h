#pragma once
// A camera set-up the CameraBrain can show: where to stand and what to look at. It draws
// nothing itself; the brain moves the real camera to the pose of the live one.
//
// Position: the follow target's position plus followOffset (world space), or, without a
// follow target, where this object stands. Rotation: looking at the lookAt target with world
// up as up, or, without one, this object's own rotation. So a follow target, an offset and a
// rotation set in the scene make the usual angled follow camera.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

class VirtualCamera : public Component {
public:
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    int32_t priority = 10;  // the live camera of highest priority is shown
    glm::vec3 followOffset{0};

    // Computes the pose from the targets and moves this object there, so the pose also holds
    // when the targets go away.
    CameraPose Evaluate();

    // Grows each time a virtual camera of the scene becomes live: the newest wins a tie.
    uint64_t LiveStamp() const { return liveStamp; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<VirtualCamera>& t);

private:
    friend class VirtualCameraRegistry;
    uint64_t liveStamp = 0;
};

}  // namespace engine
