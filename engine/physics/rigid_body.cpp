/*
 * Stores a requested position for the physics system to pick up at its next step, and joins or
 * leaves that system as the component is switched on and off.
 */
#include "engine/physics/rigid_body.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"

namespace engine {

void RigidBody::MovePosition(const glm::vec3& position) {
    // The height only has to be finite, as the physics world works with x and z alone.
    if (!IsFinite(position) || PhysicsWorld::ValueProblem(position.x) != nullptr ||
        PhysicsWorld::ValueProblem(position.z) != nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "(%g, %g, %g)", position.x, position.y, position.z);
        Log::Error("physics: RigidBody.MovePosition on '" + gameObject().Path() + "' refused " + line +
                   ": not finite or out of range");
        return;
    }
    hasTarget = true;
    target = position;
}

void RigidBody::OnEnable() {
    scene().System<PhysicsSystem>().Add(*this);
}

void RigidBody::OnDisable() {
    // A target left over would move the object once it is switched on again.
    hasTarget = false;
    if (PhysicsSystem* physics = scene().FindSystem<PhysicsSystem>()) physics->Remove(*this);
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.OnePerObject();
    t.Field("isKinematic", &RigidBody::isKinematic);
}

}  // namespace engine
