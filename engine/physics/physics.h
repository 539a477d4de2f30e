#pragma once
// Physics on the shop floor, the XZ plane, with Box2D underneath:
//
//   Collider       box or circle, solid or trigger, switched on and off with the component
//   RigidBody      dynamic (moved by position, stopped by solids) or kinematic (follows its
//                  transform, meets only triggers and rays)
//   Physics        ray casts against a layer mask
//   PhysicsSystem  the scene's world, its step and the trigger callbacks (physics_system.h)
//   PhysicsWorld   the scene-independent world underneath (physics_world.h)
//
// Trigger callbacks, OnTriggerEnter(other) and OnTriggerExit(other), reach the components of both
// objects after each physics step. A pair reports when at least one of its colliders is a
// trigger and at least one is on a rigid body. Positions, sizes and speeds that are not finite
// are refused with a logged error and never reach Box2D.
#include <glm/vec3.hpp>

#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

class Scene;

struct RaycastHit {
    Ref<Collider> collider;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    // The closest collider on one of the layers of layerMask that the ray meets within length.
    // The floor is flat: the ray runs along its direction's XZ part, so a vertical ray meets
    // nothing. Triggers are passed through unless asked for; a collider that contains the origin
    // is not hit. The hit point keeps the ray's height. The first ray cast after a physics step
    // brings the world up to date with transforms moved since.
    static bool Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float length,
                        LayerMask layerMask, RaycastHit* hit = nullptr,
                        RayTriggers triggers = RayTriggers::Ignore);
};

// Makes Collider and RigidBody known to the scene loader and template copies.
void RegisterPhysicsTypes();

}  // namespace engine
