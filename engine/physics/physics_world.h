#pragma once
// The shop floor as a 2D physics world (Box2D underneath, never visible here).
//
// Floor points are glm::vec2(x, z) of the 3D world. Yaw is the rotation about world +y in radians,
// positive turning +z towards +x, the same as the scene's transforms.
//
// Bodies come in three kinds:
//   Static    walls, furniture, trigger volumes; moved only by SetPose (doors, scaled stations).
//   Dynamic   moved by position: MoveTo sets where the body should be after the next step, and
//             solid colliders stop it on the way (the player cannot walk through a counter).
//             Nothing drifts: whatever speed the step gave the body is cleared afterwards.
//   Kinematic follows the pose it is given. It neither pushes nor is pushed by solids: it meets
//             only trigger volumes and ray casts (navigation agents, cars).
//
// Trigger events are gathered during Step and handed out afterwards, one per fixture pair whose
// overlap changed during the step (a pair that began and ended within one step reports nothing).
// A pair is reported when at least one of its fixtures is a trigger. Switching a fixture off, or
// removing it or its body, drops its contacts with no Ended event; switching it on reports what it
// already overlaps at the next step.
//
// Every position, yaw, size and time handed in must be finite and within maxCoordinate; anything
// else is refused with a logged error and never reaches Box2D.
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {

// Index 0 is never used, so a zero id is null. The generation tells a reused slot from the
// fixture or body that held it before.
struct PhysicsBodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    friend bool operator==(PhysicsBodyId, PhysicsBodyId) = default;
};

struct PhysicsFixtureId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    friend bool operator==(PhysicsFixtureId, PhysicsFixtureId) = default;
};

enum class BodyKind { Static, Dynamic, Kinematic };
enum class ShapeKind { Box, Circle };

struct FixtureShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec2 halfExtents{0.5f, 0.5f};  // Box only, along the body's local x and z.
    float radius = 0.5f;                // Circle only.
    glm::vec2 center{0.0f, 0.0f};       // In the body's local (x, z).
    float yaw = 0.0f;                   // Box only, relative to the body.
};

struct FixtureDef {
    FixtureShape shape;
    bool isTrigger = false;
    int layer = 0;  // [Limits: 0 <= layer < 32]; ray casts select fixtures by 1 << layer.
    bool enabled = true;
};

enum class ContactPhase { Began, Ended };

struct TriggerEvent {
    PhysicsFixtureId first;  // Created before `second`.
    PhysicsFixtureId second;
    ContactPhase phase;
};

// Whether a ray cast stops at trigger volumes. Markers and pay zones are triggers that a ray
// looking for cars or walls should pass through, so rays ignore them unless asked.
enum class RayTriggers { Ignore, Hit };

struct PhysicsRayHit {
    PhysicsFixtureId fixture;
    glm::vec2 point{0.0f, 0.0f};
    float distance = 0.0f;
};

class PhysicsWorld {
public:
    // Anything further out is refused: Box2D loses precision and overflows long before floats do.
    static constexpr float maxCoordinate = 100000.0f;
    // Smaller boxes and circles are refused: Box2D cannot compute their contacts.
    static constexpr float minSize = 0.001f;

    // Why the world would refuse a value or a shape (null or empty when it would not), for
    // callers that report refusals with more context of their own.
    static const char* ValueProblem(float v);
    static std::string ShapeProblem(const FixtureShape& shape);

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Returns a null id when the pose is refused.
    PhysicsBodyId CreateBody(BodyKind kind, glm::vec2 position, float yaw);
    // Drops the body's contacts silently; a null or stale id is ignored.
    void DestroyBody(PhysicsBodyId body);
    bool IsValid(PhysicsBodyId body) const;
    BodyKind Kind(PhysicsBodyId body) const;

    // Teleports the body; a pending MoveTo still applies at the next step, from the new pose.
    void SetPose(PhysicsBodyId body, glm::vec2 position, float yaw);
    // Dynamic and kinematic bodies: where the body should be after the next step.
    void MoveTo(PhysicsBodyId body, glm::vec2 target);
    glm::vec2 Position(PhysicsBodyId body) const;
    float Yaw(PhysicsBodyId body) const;

    // Returns a null id when the definition is refused.
    PhysicsFixtureId AddFixture(PhysicsBodyId body, const FixtureDef& def);
    // Drops the fixture's contacts silently; a null or stale id is ignored.
    void RemoveFixture(PhysicsFixtureId fixture);
    bool IsValid(PhysicsFixtureId fixture) const;
    PhysicsBodyId BodyOf(PhysicsFixtureId fixture) const;
    bool IsTrigger(PhysicsFixtureId fixture) const;
    bool IsEnabled(PhysicsFixtureId fixture) const;
    void SetEnabled(PhysicsFixtureId fixture, bool enabled);
    // Resizes in place: overlaps that last through the change report nothing.
    void SetShape(PhysicsFixtureId fixture, const FixtureShape& shape);
    void SetLayer(PhysicsFixtureId fixture, int layer);

    // Advances the world by dt seconds and replaces the list returned by Events.
    void Step(float dt);
    // The trigger events of the last step, ordered by the creation order of `first`, then of
    // `second`. Ids in it may have gone stale since.
    std::span<const TriggerEvent> Events() const;

    // Closest enabled fixture on one of the layers in layerMask hit by the ray. A fixture that
    // contains the origin is not hit. A zero length finds nothing.
    std::optional<PhysicsRayHit> Raycast(glm::vec2 origin, glm::vec2 direction, float length,
                                         std::uint32_t layerMask,
                                         RayTriggers triggers = RayTriggers::Ignore) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
