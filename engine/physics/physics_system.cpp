#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

// Closer than this, a transform is taken to be where the physics left it (parents round a little).
constexpr float poseTolerance = 1e-4f;
constexpr float yawTolerance = 1e-5f;

// Drops the height: (3, 1.2, 4) becomes (3, 4), so the y of a floor vector is world z throughout
// this code.
glm::vec2 Floor(const glm::vec3& v) {
    return {v.x, v.z};
}

// Yaw of a world matrix: the heading of its local +z axis on the floor, or of its +x axis for
// an object turned on its side.
float YawOf(const glm::mat4& m) {
    // Column 2 is the local +z axis in world space. Unturned it is (0, 1) on the floor and gives
    // atan2(0, 1) = 0; turned to face +x it is (1, 0) and gives pi/2. When it points straight up
    // or down, its floor part is too short to have a heading.
    const glm::vec2 forward{m[2].x, m[2].z};
    if (glm::dot(forward, forward) > 1e-12f) return std::atan2(forward.x, forward.y);
    return std::atan2(-m[0].z, m[0].x);
}

// A world offset on the floor seen from a body turned by yaw.
glm::vec2 IntoBody(glm::vec2 offset, float yaw) {
    // This is the inverse of the body's turn. With yaw pi/2 the body faces +x, so a world offset
    // of (1, 0) comes out as (0, 1), one unit ahead along its local z.
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    return {offset.x * c - offset.y * s, offset.x * s + offset.y * c};
}

const char* PoseProblem(glm::vec2 position, float yaw) {
    if (const char* why = PhysicsWorld::ValueProblem(position.x)) return why;
    if (const char* why = PhysicsWorld::ValueProblem(position.y)) return why;
    return PhysicsWorld::ValueProblem(yaw);
}

std::string Text(glm::vec2 position, float yaw) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g) yaw %g", position.x, position.y, yaw);
    return text;
}

// The comparison is exact, so the smallest change in a value counts as a new shape.
bool SameShape(const FixtureShape& a, const FixtureShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.center == b.center && a.yaw == b.yaw;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& scene) : SceneSystem(scene) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::Add(Collider& collider) {
    // Makes InLine fail, so the next Sync places the collider even if nothing about it changed
    // while it was off.
    collider.synced.valid = false;
    colliders.emplace_back(collider);
    // Placed at the next step or ray cast, when every rigid body switched on with it exists.
    syncedStep = ~std::uint64_t{0};
}

// Takes the fixture out at once instead of at the next Sync, so ray casts and callbacks that
// follow no longer find it. Clearing refused lets a collider that is still faulty log its reason
// again when switched on again.
void PhysicsSystem::Remove(Collider& collider) {
    DropFixture(collider);
    world.DestroyBody(collider.ownBody);
    collider.ownBody = {};
    collider.refused = false;
    collider.synced.valid = false;
    std::erase(colliders, Ref<Collider>(collider));
}

void PhysicsSystem::Add(RigidBody& body) {
    bodies.emplace_back(body);
    // The step counter does not get to this value in practice, so syncedStep differs from step and
    // the next ray cast syncs before it looks.
    syncedStep = ~std::uint64_t{0};
    // The colliders on its object and below it move with it from now on.
    ownersChanged = true;
}

void PhysicsSystem::Remove(RigidBody& body) {
    // Its colliders' fixtures go with it; the next Sync gives them a body again.
    world.DestroyBody(body.bodyId);
    body.bodyId = {};
    body.refused = false;
    std::erase(bodies, Ref<RigidBody>(body));
    syncedStep = ~std::uint64_t{0};
    ownersChanged = true;
}

// Clears the fixture id, body id and attached body together. The collider's own static body is
// left to the caller, and the byFixture entry stays behind; ColliderOf turns it down because the
// id no longer matches.
void PhysicsSystem::DropFixture(Collider& collider) {
    world.RemoveFixture(collider.fixtureId);
    collider.fixtureId = {};
    collider.bodyId = {};
    collider.attached.Reset();
}

// Finds the collider behind a fixture id, or null. The id may come from an event whose collider
// was switched off or given another fixture since, so the collider found must still hold exactly
// this id and be active.
Collider* PhysicsSystem::ColliderOf(PhysicsFixtureId fixture) const {
    if (!world.IsValid(fixture) || fixture.index >= byFixture.size()) return nullptr;
    Collider* collider = byFixture[fixture.index].Get();
    if (collider == nullptr || collider->fixtureId != fixture || !collider->IsActiveAndEnabled())
        return nullptr;
    return collider;
}

// Starts at the object itself, so a body there wins over one further up. It relies on owners being
// sorted by object address, which Sync sees to before any collider is synced.
RigidBody* PhysicsSystem::OwnerOf(const GameObject& object) const {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
        const GameObject* o = &t->gameObject();
        auto it =
            std::lower_bound(owners.begin(), owners.end(), o,
                             [](const auto& entry, const GameObject* key) { return entry.first < key; });
        if (it != owners.end() && it->first == o) return it->second;
    }
    return nullptr;
}

void PhysicsSystem::Sync() {
    // Bodies first: every collider then finds its own by walking up to the nearest one. A body
    // gone without a word (its object destroyed) changes the owners as much as one removed.
    for (const Ref<RigidBody>& ref : bodies) {
        if (RigidBody* body = ref.Get())
            SyncBody(*body);
        else
            ownersChanged = true;
    }
    // Remembered past the reset below, because new owners mean every collider must be synced. If a
    // body is added to an object between a collider and its old body, the collider's own transform
    // and fields are unchanged and InLine alone would leave it on the old one.
    const bool ownersRebuilt = ownersChanged;
    if (ownersRebuilt) {
        owners.clear();
        for (const Ref<RigidBody>& ref : bodies)
            if (RigidBody* body = ref.Get()) owners.emplace_back(&body->gameObject(), body);
        std::sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) {
            return std::less<const GameObject*>()(a.first, b.first);
        });
        ownersChanged = false;
    }
    // Only colliders whose transform moved, whose fields or layer changed or whose fixture went
    // (its body was made anew) are brought in line; the rest are as the world has them.
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider* collider = colliders[i].Get();
        if (collider != nullptr && (ownersRebuilt || !InLine(*collider))) SyncCollider(*collider);
    }
    // Further ray casts before the next step skip the sync, so they do not see transforms moved
    // after this point.
    syncedStep = step;
}

// A refused collider passes the fixture test without having a fixture; otherwise it would be
// worked out anew at each Sync.
bool PhysicsSystem::InLine(const Collider& collider) const {
    const Collider::Synced& synced = collider.synced;
    return synced.valid && (collider.refused || world.IsValid(collider.fixtureId)) &&
           synced.transformVersion == collider.transform().WorldVersion() && synced.shape == collider.shape &&
           synced.size == collider.size && synced.center == collider.center &&
           synced.radius == collider.radius && synced.isTrigger == collider.isTrigger &&
           synced.layer == collider.gameObject().Layer();
}

void PhysicsSystem::SyncBody(RigidBody& body) {
    const std::uint32_t version = body.transform().WorldVersion();
    // A refused body never takes this short way, so its transform is tried again at each Sync
    // until it is accepted.
    if (version == body.transformVersion && body.isKinematic == body.syncedKinematic && !body.refused &&
        world.IsValid(body.bodyId)) {
        // A body can have a new target while its transform has not moved, so the target is handed
        // over here as well.
        if (body.hasTarget) world.MoveTo(body.bodyId, Floor(body.target));
        return;
    }
    body.transformVersion = version;
    body.syncedKinematic = body.isKinematic;
    const glm::mat4& m = body.transform().LocalToWorld();
    const glm::vec2 position = Floor(m[3]);
    const float yaw = YawOf(m);
    // Returning here leaves syncedPosition and syncedYaw at the last accepted pose. The refused
    // flag keeps the error to one line until a transform is accepted again.
    if (const char* why = PoseProblem(position, yaw)) {
        if (!body.refused)
            Log::Error("physics: RigidBody on '" + body.gameObject().Path() + "' refused its transform " +
                       Text(position, yaw) + ": " + why + "; the body stays where it was");
        body.refused = true;
        return;
    }
    body.refused = false;

    const BodyKind kind = body.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    // A change of kind means a new body under a new id. The old fixtures go with the old body,
    // which InLine notices, so the colliders are put on the new one later in the same Sync.
    if (world.IsValid(body.bodyId) && world.Kind(body.bodyId) != kind) {
        world.DestroyBody(body.bodyId);
        body.bodyId = {};
    }
    if (!world.IsValid(body.bodyId)) {
        body.bodyId = world.CreateBody(kind, position, yaw);
    } else if (glm::distance(position, body.syncedPosition) > poseTolerance ||
               std::fabs(yaw - body.syncedYaw) > yawTolerance) {
        // Reached when something other than the step moved the transform: a body last synced at x
        // = 2 and set to 2.5 is 0.5 away and is moved. A position from WriteBack matches
        // syncedPosition and is left alone.
        world.SetPose(body.bodyId, position, yaw);
    }
    body.syncedPosition = position;
    body.syncedYaw = yaw;
    if (body.hasTarget) world.MoveTo(body.bodyId, Floor(body.target));
}

bool PhysicsSystem::ShrunkAway(const Collider& collider, const FixtureShape& scaled) {
    FixtureShape authored = scaled;
    authored.halfExtents = 0.5f * glm::abs(glm::vec2(collider.size.x, collider.size.z));
    authored.radius = collider.radius;
    if (!PhysicsWorld::ShapeProblem(authored).empty()) return false;
    auto small = [](float v) { return std::isfinite(v) && std::fabs(v) < PhysicsWorld::minSize; };
    return scaled.kind == ShapeKind::Circle ? small(scaled.radius)
                                            : small(scaled.halfExtents.x) || small(scaled.halfExtents.y);
}

void PhysicsSystem::SyncCollider(Collider& collider) {
    const GameObject& object = collider.gameObject();
    collider.synced.valid = false;
    const std::uint32_t version = collider.transform().WorldVersion();
    const glm::mat4& m = collider.transform().LocalToWorld();
    const float yaw = YawOf(m);
    const glm::vec2 centre = Floor(m * glm::vec4(collider.center, 1.0f));
    const float scaleX = glm::length(glm::vec3(m[0]));
    const float scaleZ = glm::length(glm::vec3(m[2]));

    RigidBody* owner = OwnerOf(object);
    // Its body's refusal has been reported; the collider stays with the body where it was.
    if (owner != nullptr && owner->refused) return;
    glm::vec2 bodyPosition = Floor(m[3]);
    float bodyYaw = yaw;
    if (owner != nullptr) {
        bodyPosition = owner->syncedPosition;
        bodyYaw = owner->syncedYaw;
    }

    FixtureShape shape;
    shape.kind = collider.shape;
    shape.center = IntoBody(centre - bodyPosition, bodyYaw);
    shape.halfExtents = 0.5f * glm::abs(glm::vec2(collider.size.x * scaleX, collider.size.z * scaleZ));
    shape.radius = collider.radius * std::max(scaleX, scaleZ);
    shape.yaw = collider.shape == ShapeKind::Box ? yaw - bodyYaw : 0.0f;
    const int layer = object.Layer();

    std::string fault;
    if (const char* why = PoseProblem(bodyPosition, bodyYaw)) {
        fault = "its transform " + Text(bodyPosition, bodyYaw) + ": " + why;
    } else if (layer < 0 || layer > 31) {
        fault = "its object's layer " + std::to_string(layer) + ": layers are 0 to 31";
    } else {
        fault = PhysicsWorld::ShapeProblem(shape);
    }
    // Scaled down to nothing (a station popping in or out) is no fault: it collides with
    // nothing until it has a size again.
    bool shrunk = false;
    if (!fault.empty() && ShrunkAway(collider, shape)) {
        fault.clear();
        shrunk = true;
    }
    if (!fault.empty() || shrunk || (owner != nullptr && !world.IsValid(owner->bodyId))) {
        if (!fault.empty() && !collider.refused)
            Log::Error("physics: Collider on '" + object.Path() + "' refused " + fault +
                       "; it collides with nothing");
        collider.refused = !fault.empty();
        DropFixture(collider);
        world.DestroyBody(collider.ownBody);
        collider.ownBody = {};
        // A refusal stands until something changes; a body that is not there yet is looked for again.
        if (collider.refused) RecordSynced(collider, version, layer);
        return;
    }
    collider.refused = false;

    PhysicsBodyId body;
    if (owner != nullptr) {
        world.DestroyBody(collider.ownBody);
        collider.ownBody = {};
        body = owner->bodyId;
    } else {
        if (!world.IsValid(collider.ownBody)) {
            collider.ownBody = world.CreateBody(BodyKind::Static, bodyPosition, bodyYaw);
        } else if (bodyPosition != collider.syncedPosition || bodyYaw != collider.syncedYaw) {
            world.SetPose(collider.ownBody, bodyPosition, bodyYaw);
        }
        collider.syncedPosition = bodyPosition;
        collider.syncedYaw = bodyYaw;
        body = collider.ownBody;
    }

    const bool keep = world.IsValid(collider.fixtureId) && collider.bodyId == body &&
                      collider.fixtureShape.kind == shape.kind &&
                      world.IsTrigger(collider.fixtureId) == collider.isTrigger;
    if (keep) {
        if (!SameShape(shape, collider.fixtureShape)) world.SetShape(collider.fixtureId, shape);
        world.SetLayer(collider.fixtureId, layer);
    } else {
        DropFixture(collider);
        FixtureDef def;
        def.shape = shape;
        def.isTrigger = collider.isTrigger;
        def.layer = layer;
        collider.fixtureId = world.AddFixture(body, def);
        collider.bodyId = body;
        if (collider.fixtureId.index >= byFixture.size()) byFixture.resize(collider.fixtureId.index + 1);
        byFixture[collider.fixtureId.index] = collider;
    }
    collider.fixtureShape = shape;
    collider.attached = owner;
    RecordSynced(collider, version, layer);
}

// Takes the version read at the start of SyncCollider, the one that goes with the matrix the shape
// was worked out from.
void PhysicsSystem::RecordSynced(Collider& collider, std::uint32_t transformVersion, int layer) {
    collider.synced = {true,
                       transformVersion,
                       collider.shape,
                       collider.size,
                       collider.center,
                       collider.radius,
                       collider.isTrigger,
                       layer};
}

void PhysicsSystem::WriteBack() {
    for (const Ref<RigidBody>& ref : bodies) {
        RigidBody* body = ref.Get();
        if (body == nullptr) continue;
        // A kinematic body without a target follows its transform, so there is nothing to write
        // back for it.
        if (world.IsValid(body->bodyId) && (body->hasTarget || !body->isKinematic)) {
            Transform& t = body->transform();
            const glm::vec3 before = t.Position();
            const glm::vec2 reached = world.Position(body->bodyId);
            // The world knows no height, so y comes from the target or stays as it was: a body at
            // (1, 0.2, 3) that reached (1.5, 3) ends at (1.5, 0.2, 3).
            const float height = body->hasTarget ? body->target.y : before.y;
            if (reached != Floor(before) || height != before.y) t.SetPosition({reached.x, height, reached.y});
            // Read back from the transform rather than copied from reached, so rounding through
            // the parents is not taken for a move at the next Sync.
            body->syncedPosition = Floor(t.Position());
        }
        // A target lasts for one step and must be set again for the next.
        body->hasTarget = false;
    }
}

void PhysicsSystem::FixedStep(float dt) {
    Sync();
    world.Step(dt);
    WriteBack();
    // Callbacks and what follows them see the step's result; a ray cast there syncs again.
    ++step;
    Dispatch();
}

void PhysicsSystem::Dispatch() {
    // Works on a copy, since callbacks can switch colliders or cast rays and so change the world
    // while the events are being walked.
    events.assign(world.Events().begin(), world.Events().end());
    for (const TriggerEvent& event : events) {
        CallSide(event, true);
        CallSide(event, false);
    }
}

void PhysicsSystem::CallSide(const TriggerEvent& event, bool firstSide) {
    const PhysicsFixtureId self = firstSide ? event.first : event.second;
    const PhysicsFixtureId other = firstSide ? event.second : event.first;
    const bool enter = event.phase == ContactPhase::Began;
    Collider* carrier = ColliderOf(self);
    if (carrier == nullptr || ColliderOf(other) == nullptr) return;
    GameObject& object = carrier->gameObject();
    // Components added by a callback wait for the next event.
    const size_t count = object.Components().size();
    // The size is checked again each round because a callback may remove components: with 3 at the
    // start and 1 left after the first call, the loop ends at i = 1.
    for (size_t i = 0; i < count && i < object.Components().size(); ++i) {
        // Looked up again before each call, as the previous callback may have switched off or
        // destroyed either collider; the remaining components then get no call for this event.
        Collider* otherCollider = ColliderOf(other);
        if (ColliderOf(self) == nullptr || otherCollider == nullptr) return;
        Component& component = *object.Components()[i];
        if (!component.IsActiveAndEnabled()) continue;
        if (enter)
            Scene::Invoke(component, "OnTriggerEnter", [&] { component.OnTriggerEnter(*otherCollider); });
        else
            Scene::Invoke(component, "OnTriggerExit", [&] { component.OnTriggerExit(*otherCollider); });
    }
}

bool PhysicsSystem::Raycast(const glm::vec3& origin, const glm::vec3& direction, float length,
                            LayerMask layerMask, RaycastHit* hit, RayTriggers triggers) {
    const glm::vec2 along = Floor(direction);
    // Refused before any sync. Like every other way of returning false here, it leaves hit
    // unwritten.
    if (!IsFinite(origin) || !IsFinite(direction) || !std::isfinite(length)) {
        char line[192];
        std::snprintf(
            line, sizeof line,
            "physics: Raycast refused origin (%g, %g, %g), direction (%g, %g, %g), length %g: not finite",
            origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, length);
        Log::Error(line);
        return false;
    }
    // A vertical ray runs along no floor at all.
    if (along == glm::vec2(0.0f) && direction.y != 0.0f) return false;
    if (syncedStep != step) Sync();
    auto found = world.Raycast(Floor(origin), along, length, layerMask.bits, triggers);
    if (!found) return false;
    Collider* collider = ColliderOf(found->fixture);
    if (collider == nullptr) return false;
    if (hit != nullptr) {
        hit->collider = collider;
        // The floor point's y is world z and the height comes from the origin: a ray from (0, 1.2,
        // 0) that meets floor point (3, 4) reports (3, 1.2, 4).
        hit->point = {found->point.x, origin.y, found->point.y};
        hit->distance = found->distance;
    }
    return true;
}

}  // namespace engine
