/*
 * Adds a collider to its scene's physics system when it is enabled, takes it out when disabled if
 * that system is found, and names its public fields for the type builder.
 */
#include "engine/physics/collider.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"

namespace engine {

void Collider::OnEnable() {
    scene().System<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* physics = scene().FindSystem<PhysicsSystem>()) physics->Remove(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("shape", &Collider::shape);
    t.Field("size", &Collider::size);
    t.Field("center", &Collider::center);
    t.Field("radius", &Collider::radius);
    t.Field("isTrigger", &Collider::isTrigger);
}

}  // namespace engine
