/*
 * Hands a scene's ray cast on to its PhysicsSystem, which does the checking and syncing, and
 * registers both component types in the shared TypeRegistry under the names Collider and
 * RigidBody.
 */
#include "engine/physics/physics.h"

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_system.h"

namespace engine {

bool Physics::Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float length,
                      LayerMask layerMask, RaycastHit* hit, RayTriggers triggers) {
    return scene.System<PhysicsSystem>().Raycast(origin, direction, length, layerMask, hit, triggers);
}

void RegisterPhysicsTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<Collider>("Collider");
    registry.Register<RigidBody>("RigidBody");
}

}  // namespace engine
