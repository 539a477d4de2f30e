#pragma once
// A box or a circle on the shop floor, solid or a trigger. Switching the component off switches
// the collider off: its contacts end without exit callbacks, and switching it on again reports
// what it already overlaps.
//
// The collider moves with the nearest RigidBody on its object or above it; without one it is
// static and follows its own transform (tweened doors, stations that scale up). Its layer is its
// object's layer. Trigger callbacks go to the components of the object that carries the collider.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/ref.h"
#include "engine/core/type_builder.h"
#include "engine/physics/physics_world.h"

namespace engine {

class RigidBody;

class Collider : public Component {
public:
    ShapeKind shape = ShapeKind::Box;
    glm::vec3 size{1.0f, 1.0f, 1.0f};    // Box: full size along the local axes; y is not used.
    glm::vec3 center{0.0f, 0.0f, 0.0f};  // Local offset of the shape from the object.
    float radius = 0.5f;                 // Circle, scaled by the larger of the x and z scales.
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;

    // The body this collider moves with; empty for a static collider or one not yet placed.
    Ref<RigidBody> AttachedRigidBody() const { return attached; }

    static void Describe(TypeBuilder<Collider>& t);
    // For types that need a trigger beside them: Requires<Collider, &Collider::IsTrigger>.
    static bool IsTrigger(const Collider& collider) { return collider.isTrigger; }

private:
    friend class PhysicsSystem;
    PhysicsFixtureId fixtureId;
    PhysicsBodyId bodyId;   // The body carrying the fixture.
    PhysicsBodyId ownBody;  // The static body of a collider without a rigid body.
    Ref<RigidBody> attached;
    FixtureShape fixtureShape;       // As last handed to the world.
    glm::vec2 syncedPosition{0.0f};  // Pose of the own static body as last handed to the world.
    float syncedYaw = 0.0f;
    bool refused = false;  // The reason it has no fixture has been logged.
    // What the world was last brought in line with; while all of it is unchanged (the transform
    // has not moved, the fields and the layer are as they were) a sync skips the collider.
    struct Synced {
        bool valid = false;
        std::uint32_t transformVersion = 0;
        ShapeKind shape = ShapeKind::Box;
        glm::vec3 size{0.0f};
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        bool isTrigger = false;
        int layer = 0;
    } synced;
};

template <>
struct EnumNames<ShapeKind> {
    static constexpr std::string_view names[] = {"Box", "Circle"};
};

}  // namespace engine
