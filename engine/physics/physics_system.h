#pragma once
// The physics of one scene: keeps the world in line with the colliders, rigid bodies and
// transforms, steps it once a fixed step and then calls the trigger callbacks.
//
// A step, in order:
//   1. Bodies and fixtures take the poses, shapes and layers of their transforms and objects;
//      MovePosition targets go to the world. Only what changed is looked at twice: a body or
//      collider whose transform has not moved (Transform::WorldVersion) and whose fields and layer
//      are as they were is skipped, so 300 still triggers cost next to nothing a step.
//   2. The world steps.
//   3. Moved bodies write their positions back to their transforms.
//   4. Trigger callbacks, pair by pair in the world's event order: pairs sorted by the collider
//      placed in the world earlier (a collider switched off and on again is placed anew), which is
//      the first side. The components of the object carrying the first collider are called, in
//      their order on the object, then those of the object carrying the second. Before every call
//      both colliders must still exist and be switched on, and the component must be live.
#include <cstdint>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/ref.h"
#include "engine/core/scene_system.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;
struct RaycastHit;

class PhysicsSystem final : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::FixedStep, 100};
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;

    void FixedStep(float dt) override;

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float length, LayerMask layerMask,
                 RaycastHit* hit, RayTriggers triggers);

    // The collider behind a fixture, while it is switched on and the fixture is its own.
    Collider* ColliderOf(PhysicsFixtureId fixture) const;
    // The world as of the last step, for queries that must not bring it up to date (a ray cast
    // through it leaves the step's results untouched).
    const PhysicsWorld& World() const { return world; }

private:
    friend class Collider;
    friend class RigidBody;
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);

    void Sync();
    void SyncBody(RigidBody& body);
    // Whether the world holds the collider as its transform, fields and layer now ask.
    bool InLine(const Collider& collider) const;
    void SyncCollider(Collider& collider);
    // Its shape is sound as authored but its object's scale leaves it no size.
    static bool ShrunkAway(const Collider& collider, const FixtureShape& scaled);
    void RecordSynced(Collider& collider, std::uint32_t transformVersion, int layer);
    void DropFixture(Collider& collider);
    RigidBody* OwnerOf(const GameObject& object) const;
    void WriteBack();
    void Dispatch();
    void CallSide(const TriggerEvent& event, bool firstSide);

    PhysicsWorld world;
    std::vector<Ref<RigidBody>> bodies;    // Live rigid bodies, in the order they were switched on.
    std::vector<Ref<Collider>> colliders;  // Live colliders, likewise.
    std::vector<Ref<Collider>> byFixture;  // Indexed by fixture index.
    // Objects carrying a live rigid body, sorted; rebuilt by the Sync after a body came or went,
    // and used only inside a Sync.
    std::vector<std::pair<const GameObject*, RigidBody*>> owners;
    bool ownersChanged = true;
    std::vector<TriggerEvent> events;  // Callbacks may change the world; they read a copy.
    std::uint64_t step = 0;
    std::uint64_t syncedStep = ~std::uint64_t{0};
};

}  // namespace engine
