#pragma once
// Makes an object a moving body for its colliders and those of its children.
//
// A dynamic body (the player) is moved by position: MovePosition says where it should be after
// the next physics step, solid colliders stop it on the way, and the step writes the result back
// to the transform. A kinematic body (navigation agents, cars) follows its transform and meets
// only triggers and ray casts: it neither pushes nor is pushed by solids. Setting the transform
// of either kind places the body there at the next step.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/physics/physics_world.h"

namespace engine {

class RigidBody : public Component {
public:
    bool isKinematic = false;

    // Where the object should be after the next physics step. The height is taken as it is.
    void MovePosition(const glm::vec3& position);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<RigidBody>& t);

private:
    friend class PhysicsSystem;
    PhysicsBodyId bodyId;
    bool hasTarget = false;
    glm::vec3 target{0.0f};
    glm::vec2 syncedPosition{0.0f};  // Pose as last exchanged with the world, to notice teleports.
    float syncedYaw = 0.0f;
    bool refused = false;  // A refused pose has been logged.
    bool syncedKinematic = false;
    std::uint32_t transformVersion = 0;  // Of the transform when the pose was last read.
};

}  // namespace engine
