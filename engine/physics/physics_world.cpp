/*
 * Keeps two slot tables, bodies and fixtures, beside a Box2D world and hands out ids made of a
 * slot index and a generation, so an id that outlives its object is noticed instead of leading to
 * a dead Box2D pointer. A Box2D fixture carries its slot index as user data, which is how contact
 * callbacks and ray casts get back to the slot. MoveTo merely queues a target; Step turns the
 * queue into teleports or velocities, runs Box2D with the contact listener recording, and nets the
 * records into the list Events returns. That list stands until the next Step, even a refused one,
 * clears it.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

// Box2D's y is the floor's z: points arrive here already reduced to (x, z), so the components are
// copied in order.
b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}
glm::vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
// Box2D turns counter-clockwise, +x towards +y (our +z); our yaw turns +z towards +x.
float ToB2Angle(float yaw) {
    return -yaw;
}
float FromB2Angle(float angle) {
    return -angle;
}

const char* Problem(float v) {
    return PhysicsWorld::ValueProblem(v);
}

// Null means both components are usable; y is looked at only when x has passed.
const char* Problem(glm::vec2 v) {
    const char* p = Problem(v.x);
    return p != nullptr ? p : Problem(v.y);
}

// The general test has to come first: NaN < minSize is false, so NaN would pass as a good size.
// Negative sizes within range end up as "too small", and exactly 0.001 is accepted.
const char* SizeProblem(float v) {
    const char* p = Problem(v);
    if (p != nullptr) return p;
    return v < PhysicsWorld::minSize ? "too small" : nullptr;
}

// Text beyond the buffer is cut off by snprintf rather than written past its end.
std::string Describe(const char* what, float v, const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %g: %s", what, v, why);
    return text;
}

std::string Describe(const char* what, glm::vec2 v, const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%g, %g): %s", what, v.x, v.y, why);
    return text;
}

// Only logs; the caller still has to return by itself.
void Refuse(const char* operation, const char* what, float v, const char* why) {
    Log::Error(std::string("physics: ") + operation + " refused " + Describe(what, v, why));
}

void Refuse(const char* operation, const char* what, glm::vec2 v, const char* why) {
    Log::Error(std::string("physics: ") + operation + " refused " + Describe(what, v, why));
}

// True means the value may be used. Callers chain these with ||, so the first refusal ends the
// chain and one call logs one error.
bool Check(const char* operation, const char* what, float v) {
    const char* why = Problem(v);
    if (why != nullptr) Refuse(operation, what, v, why);
    return why == nullptr;
}

bool Check(const char* operation, const char* what, glm::vec2 v) {
    const char* why = Problem(v);
    if (why != nullptr) Refuse(operation, what, v, why);
    return why == nullptr;
}

bool CheckShape(const char* operation, const FixtureShape& shape) {
    const std::string fault = PhysicsWorld::ShapeProblem(shape);
    if (fault.empty()) return true;
    Log::Error(std::string("physics: ") + operation + " refused " + fault);
    return false;
}

// The range protects the shift 1u << layer in ClosestRay, which is undefined for a negative count
// or for 32 and more.
bool CheckLayer(const char* operation, int layer) {
    if (layer >= 0 && layer < 32) return true;
    char line[128];
    std::snprintf(line, sizeof line, "physics: %s refused layer %d: layers are 0 to 31", operation, layer);
    Log::Error(line);
    return false;
}

// For operations where a dead id is the caller's mistake. DestroyBody, RemoveFixture and the
// yes-or-no queries accept such an id without logging.
void StaleId(const char* operation, const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "physics: %s on a destroyed or unknown %s", operation, what);
    Log::Error(line);
}

// One entry of the body table. A destroyed body leaves its entry in place for reuse, so indexes
// stay put and the generation alone tells the old holder from the new.
struct BodySlot {
    std::uint32_t generation = 0;
    bool live = false;
    BodyKind kind = BodyKind::Static;
    b2Body* body = nullptr;
    // True while the slot's index waits in Impl::moving; the two must change together, or a body
    // would be queued twice or not at all.
    bool hasTarget = false;
    glm::vec2 target{0.0f, 0.0f};
    // Indexes of the fixtures on this body, switched-off ones included, so that DestroyBody can
    // free their slots.
    std::vector<std::uint32_t> fixtures;
};

// One entry of the fixture table. `def` is the lasting description and the Box2D fixture is built
// from it, so a fixture can be switched off, altered and switched on again under the same id.
struct FixtureSlot {
    std::uint32_t generation = 0;
    bool live = false;
    // Index alone is enough: destroying a body frees its fixtures, so a live fixture cannot point
    // at a reused body slot.
    std::uint32_t body = 0;
    std::uint64_t serial = 0;  // Creation order; sorts the trigger events.
    FixtureDef def;
    b2Fixture* fixture = nullptr;  // Null while switched off.
};

// One begin or end as Box2D reported it, before the pairs are netted over the step.
struct RawContact {
    // Serials are copied in so that sorting need not look into the fixture table.
    std::uint64_t firstSerial;
    std::uint64_t secondSerial;
    // Place in arrival order. std::sort may reorder equal keys, and netting needs a pair's first
    // and last entry.
    std::uint32_t sequence;
    std::uint32_t first;
    std::uint32_t second;
    bool began;
};

}  // namespace

// The tables, the Box2D world and its contact listener in one object. Growing a table can move its
// slots, so slot pointers must not be kept across a creation, and Box2D is given indexes instead
// of slot addresses.
struct PhysicsWorld::Impl final : b2ContactListener {
    // Both tables start with an unused entry 0, which keeps index 0 free to mean null.
    std::vector<BodySlot> bodies = std::vector<BodySlot>(1);
    std::vector<FixtureSlot> fixtures = std::vector<FixtureSlot>(1);
    std::vector<std::uint32_t> freeBodies;
    std::vector<std::uint32_t> freeFixtures;
    std::vector<std::uint32_t> moving;  // Bodies with a pending MoveTo.
    std::vector<RawContact> raw;
    std::vector<TriggerEvent> events;
    // Counts up and is never reused, unlike slot indexes, so it still gives the creation order
    // after slots have been recycled.
    std::uint64_t nextSerial = 1;
    // Box2D ends contacts while a fixture or body is destroyed; those are not exits.
    bool stepping = false;
    // Last, so that it goes first: Box2D must not call back into a half-destroyed listener.
    b2World world{b2Vec2(0.0f, 0.0f)};

    Impl() {
        // Box2D keeps this bare pointer, so the Impl must stay at one address; PhysicsWorld holds
        // it on the heap and cannot be copied.
        world.SetContactListener(this);
        // A sleeping body is skipped by the contact update, so a trigger switched on beside it
        // would never see it.
        world.SetAllowSleeping(false);
    }

    // Null for a null, unknown or stale id. If slot 3 was destroyed at generation 2 and then
    // reused, it is at generation 3, and the old id {3, 2} no longer matches.
    BodySlot* Body(PhysicsBodyId id) {
        if (id.index == 0 || id.index >= bodies.size()) return nullptr;
        BodySlot& slot = bodies[id.index];
        return slot.live && slot.generation == id.generation ? &slot : nullptr;
    }
    const BodySlot* Body(PhysicsBodyId id) const { return const_cast<Impl*>(this)->Body(id); }

    FixtureSlot* Fixture(PhysicsFixtureId id) {
        if (id.index == 0 || id.index >= fixtures.size()) return nullptr;
        FixtureSlot& slot = fixtures[id.index];
        return slot.live && slot.generation == id.generation ? &slot : nullptr;
    }
    const FixtureSlot* Fixture(PhysicsFixtureId id) const { return const_cast<Impl*>(this)->Fixture(id); }

    // Does not test whether the slot is live; the index must come from a contact or ray hit of the
    // present world.
    PhysicsFixtureId FixtureIdOf(std::uint32_t index) const { return {index, fixtures[index].generation}; }

    // Builds the Box2D fixture from the slot's stored definition. The slot must not have one
    // already, since the pointer is overwritten, and its body must exist.
    void CreateB2Fixture(std::uint32_t index) {
        FixtureSlot& slot = fixtures[index];
        const BodySlot& owner = bodies[slot.body];
        b2FixtureDef def;
        // Kinematic bodies are Box2D dynamic bodies (Box2D makes no contacts between two
        // non-dynamic bodies); sensors keep them from pushing or being pushed.
        def.isSensor = slot.def.isTrigger || owner.kind == BodyKind::Kinematic;
        // Nonzero, so a dynamic body's mass follows the area of its fixtures.
        def.density = 1.0f;
        def.friction = 0.0f;  // Bodies slide along walls rather than stick to them.
        def.userData.pointer = index;
        // Locals will do for the shapes, because CreateFixture clones the one it is given.
        b2PolygonShape box;
        b2CircleShape circle;
        const FixtureShape& shape = slot.def.shape;
        if (shape.kind == ShapeKind::Box) {
            box.SetAsBox(shape.halfExtents.x, shape.halfExtents.y, ToB2(shape.center), ToB2Angle(shape.yaw));
            def.shape = &box;
        } else {
            circle.m_radius = shape.radius;
            circle.m_p = ToB2(shape.center);
            def.shape = &circle;
        }
        slot.fixture = owner.body->CreateFixture(&def);
    }

    // Takes the fixture out of Box2D but leaves the slot live, which is what switching off needs;
    // does nothing when it is already off.
    void DestroyB2Fixture(FixtureSlot& slot) {
        if (slot.fixture == nullptr) return;
        slot.fixture->GetBody()->DestroyFixture(slot.fixture);
        slot.fixture = nullptr;
    }

    // Gives back the slot without touching Box2D. The caller must have destroyed the Box2D fixture
    // or be about to destroy the body that owns it.
    void FreeFixture(std::uint32_t index) {
        fixtures[index].live = false;
        fixtures[index].fixture = nullptr;
        freeFixtures.push_back(index);
    }

    // Called by Box2D from inside a step, so it only takes notes; the pairs are judged later in
    // NetEvents.
    void Record(b2Contact* contact, bool began) {
        if (!stepping) return;
        auto a = static_cast<std::uint32_t>(contact->GetFixtureA()->GetUserData().pointer);
        auto b = static_cast<std::uint32_t>(contact->GetFixtureB()->GetUserData().pointer);
        // A kinematic body's solid fixtures are sensors in Box2D and do report contacts with
        // walls; testing our own flag rather than Box2D's keeps those out of the events.
        if (!fixtures[a].def.isTrigger && !fixtures[b].def.isTrigger) return;
        // Box2D may name the two fixtures either way round. Putting the older first gives begin
        // and end the same key: serials 7 and 3 are stored as 3, 7.
        if (fixtures[a].serial > fixtures[b].serial) std::swap(a, b);
        raw.push_back(
            {fixtures[a].serial, fixtures[b].serial, static_cast<std::uint32_t>(raw.size()), a, b, began});
    }

    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    // A pair whose state at the end of the step equals its state before reports nothing.
    void NetEvents() {
        // Brings the entries of one pair together in arrival order, and puts the pairs themselves
        // in the order Events promises.
        std::sort(raw.begin(), raw.end(), [](const RawContact& l, const RawContact& r) {
            if (l.firstSerial != r.firstSerial) return l.firstSerial < r.firstSerial;
            if (l.secondSerial != r.secondSerial) return l.secondSerial < r.secondSerial;
            return l.sequence < r.sequence;
        });
        for (std::size_t i = 0; i < raw.size();) {
            std::size_t last = i;
            while (last + 1 < raw.size() && raw[last + 1].firstSerial == raw[i].firstSerial &&
                   raw[last + 1].secondSerial == raw[i].secondSerial)
                ++last;
            // Box2D alternates begin and end for a pair, so the first entry tells the state before.
            if (raw[i].began == raw[last].began) {
                // Began, ended, began has equal ends and gives one Began; began, ended has unequal
                // ends and gives nothing.
                events.push_back({FixtureIdOf(raw[i].first), FixtureIdOf(raw[i].second),
                                  raw[last].began ? ContactPhase::Began : ContactPhase::Ended});
            }
            i = last + 1;
        }
    }
};

namespace {

// Collects the nearest accepted fixture along a ray. Box2D reports fixtures in no useful order, so
// the best so far is kept and compared.
class ClosestRay final : public b2RayCastCallback {
public:
    ClosestRay(const std::vector<FixtureSlot>& fixtures, std::uint32_t layerMask, RayTriggers triggers)
        : fixtures(fixtures), layerMask(layerMask), triggers(triggers) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
        auto index = static_cast<std::uint32_t>(fixture->GetUserData().pointer);
        const FixtureSlot& slot = fixtures[index];
        // Returning -1 tells Box2D to carry on as if the fixture were not there, leaving the ray
        // at its present length.
        if ((layerMask & (1u << slot.def.layer)) == 0) return -1.0f;
        if (slot.def.isTrigger && triggers == RayTriggers::Ignore) return -1.0f;
        // Ties go to the older fixture so that a ray's answer does not hang on Box2D's tree.
        if (bestIndex == 0 || fraction < bestFraction ||
            (fraction == bestFraction && slot.serial < fixtures[bestIndex].serial)) {
            bestIndex = index;
            bestFraction = fraction;
            bestPoint = point;
        }
        // Clips the ray to this hit, so Box2D can skip whatever lies farther away.
        return fraction;
    }

    // 0 means no hit yet, which works because slot 0 is never given out.
    std::uint32_t bestIndex = 0;
    float bestFraction = 1.0f;
    b2Vec2 bestPoint{0.0f, 0.0f};

private:
    const std::vector<FixtureSlot>& fixtures;
    std::uint32_t layerMask;
    RayTriggers triggers;
};

}  // namespace

const char* PhysicsWorld::ValueProblem(float v) {
    // Must come before the range test, which NaN would pass. The limit itself, 100000, is
    // accepted.
    if (!std::isfinite(v)) return "not finite";
    if (std::fabs(v) > maxCoordinate) return "out of range";
    return nullptr;
}

std::string PhysicsWorld::ShapeProblem(const FixtureShape& shape) {
    if (const char* why = Problem(shape.center)) return Describe("shape centre", shape.center, why);
    // A circle returns before yaw and half extents are read, so those may hold anything; likewise
    // a box's radius is not checked.
    if (shape.kind == ShapeKind::Circle) {
        if (const char* why = SizeProblem(shape.radius)) return Describe("circle radius", shape.radius, why);
        return {};
    }
    if (const char* why = Problem(shape.yaw)) return Describe("box yaw", shape.yaw, why);
    const char* why = SizeProblem(shape.halfExtents.x);
    if (why == nullptr) why = SizeProblem(shape.halfExtents.y);
    if (why != nullptr) return Describe("box half extents", shape.halfExtents, why);
    return {};
}

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsBodyId PhysicsWorld::CreateBody(BodyKind kind, glm::vec2 position, float yaw) {
    // Checked before a slot is taken, so a refused pose leaves the tables as they were.
    if (!Check("CreateBody", "position", position) || !Check("CreateBody", "yaw", yaw)) return {};
    std::uint32_t index;
    if (impl->freeBodies.empty()) {
        index = static_cast<std::uint32_t>(impl->bodies.size());
        impl->bodies.emplace_back();
    } else {
        index = impl->freeBodies.back();
        impl->freeBodies.pop_back();
    }
    BodySlot& slot = impl->bodies[index];
    // Raised for new and reused slots alike: the first id of a slot has generation 1, and ids of
    // earlier holders stop matching.
    slot.generation++;
    slot.live = true;
    slot.kind = kind;
    slot.hasTarget = false;
    slot.fixtures.clear();

    b2BodyDef def;
    def.type = kind == BodyKind::Static ? b2_staticBody : b2_dynamicBody;
    def.position = ToB2(position);
    def.angle = ToB2Angle(yaw);
    // Turning is the game's business (the transform's yaw); contacts must not spin a body.
    def.fixedRotation = true;
    slot.body = impl->world.CreateBody(&def);
    return {index, slot.generation};
}

void PhysicsWorld::DestroyBody(PhysicsBodyId id) {
    BodySlot* slot = impl->Body(id);
    if (slot == nullptr) return;
    // Only the slots are freed here, since Box2D destroys the fixtures together with the body
    // below. The end-of-contact calls this causes are dropped because no step is running.
    for (std::uint32_t fixture : slot->fixtures) impl->FreeFixture(fixture);
    slot->fixtures.clear();
    // A queued index left behind would make the next Step use the null body pointer, or move
    // whichever body took over the slot.
    if (slot->hasTarget) std::erase(impl->moving, id.index);
    slot->hasTarget = false;
    impl->world.DestroyBody(slot->body);
    slot->body = nullptr;
    slot->live = false;
    impl->freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(PhysicsBodyId id) const {
    return impl->Body(id) != nullptr;
}

BodyKind PhysicsWorld::Kind(PhysicsBodyId id) const {
    const BodySlot* slot = impl->Body(id);
    if (slot == nullptr) {
        StaleId("Kind", "body");
        return BodyKind::Static;
    }
    return slot->kind;
}

void PhysicsWorld::SetPose(PhysicsBodyId id, glm::vec2 position, float yaw) {
    BodySlot* slot = impl->Body(id);
    if (slot == nullptr) return StaleId("SetPose", "body");
    if (!Check("SetPose", "position", position) || !Check("SetPose", "yaw", yaw)) return;
    slot->body->SetTransform(ToB2(position), ToB2Angle(yaw));
}

void PhysicsWorld::MoveTo(PhysicsBodyId id, glm::vec2 target) {
    BodySlot* slot = impl->Body(id);
    if (slot == nullptr) return StaleId("MoveTo", "body");
    if (slot->kind == BodyKind::Static) {
        Log::Error("physics: MoveTo on a static body; static bodies move only by SetPose");
        return;
    }
    if (!Check("MoveTo", "target", target)) return;
    // Queued once however often MoveTo is called before a step; later calls just replace the
    // target.
    if (!slot->hasTarget) impl->moving.push_back(id.index);
    slot->hasTarget = true;
    slot->target = target;
}

glm::vec2 PhysicsWorld::Position(PhysicsBodyId id) const {
    const BodySlot* slot = impl->Body(id);
    if (slot == nullptr) {
        StaleId("Position", "body");
        return {0.0f, 0.0f};
    }
    return FromB2(slot->body->GetPosition());
}

float PhysicsWorld::Yaw(PhysicsBodyId id) const {
    const BodySlot* slot = impl->Body(id);
    if (slot == nullptr) {
        StaleId("Yaw", "body");
        return 0.0f;
    }
    return FromB2Angle(slot->body->GetAngle());
}

PhysicsFixtureId PhysicsWorld::AddFixture(PhysicsBodyId bodyId, const FixtureDef& def) {
    BodySlot* body = impl->Body(bodyId);
    if (body == nullptr) {
        StaleId("AddFixture", "body");
        return {};
    }
    if (!CheckShape("AddFixture", def.shape) || !CheckLayer("AddFixture", def.layer)) return {};
    std::uint32_t index;
    if (impl->freeFixtures.empty()) {
        index = static_cast<std::uint32_t>(impl->fixtures.size());
        impl->fixtures.emplace_back();
    } else {
        index = impl->freeFixtures.back();
        impl->freeFixtures.pop_back();
    }
    FixtureSlot& slot = impl->fixtures[index];
    slot.generation++;
    slot.live = true;
    slot.body = bodyId.index;
    // A reused slot gets a fresh serial and so sorts as the newest fixture. SetEnabled keeps the
    // serial, so switching does not change a fixture's place.
    slot.serial = impl->nextSerial++;
    slot.def = def;
    slot.fixture = nullptr;
    body->fixtures.push_back(index);
    if (def.enabled) impl->CreateB2Fixture(index);
    return {index, slot.generation};
}

void PhysicsWorld::RemoveFixture(PhysicsFixtureId id) {
    FixtureSlot* slot = impl->Fixture(id);
    if (slot == nullptr) return;
    // Must precede FreeFixture, which clears the pointer needed to destroy the Box2D fixture.
    impl->DestroyB2Fixture(*slot);
    std::erase(impl->bodies[slot->body].fixtures, id.index);
    impl->FreeFixture(id.index);
}

bool PhysicsWorld::IsValid(PhysicsFixtureId id) const {
    return impl->Fixture(id) != nullptr;
}

PhysicsBodyId PhysicsWorld::BodyOf(PhysicsFixtureId id) const {
    const FixtureSlot* slot = impl->Fixture(id);
    if (slot == nullptr) return {};
    return {slot->body, impl->bodies[slot->body].generation};
}

bool PhysicsWorld::IsTrigger(PhysicsFixtureId id) const {
    const FixtureSlot* slot = impl->Fixture(id);
    return slot != nullptr && slot->def.isTrigger;
}

bool PhysicsWorld::IsEnabled(PhysicsFixtureId id) const {
    const FixtureSlot* slot = impl->Fixture(id);
    return slot != nullptr && slot->def.enabled;
}

void PhysicsWorld::SetEnabled(PhysicsFixtureId id, bool enabled) {
    FixtureSlot* slot = impl->Fixture(id);
    if (slot == nullptr) return StaleId("SetEnabled", "fixture");
    // More than a shortcut: enabling twice would create a second Box2D fixture and lose the
    // pointer to the first.
    if (slot->def.enabled == enabled) return;
    slot->def.enabled = enabled;
    // Box2D has no switched-off fixture: off means gone, and a new fixture finds its overlaps
    // at the next step.
    if (enabled)
        impl->CreateB2Fixture(id.index);
    else
        impl->DestroyB2Fixture(*slot);
}

void PhysicsWorld::SetShape(PhysicsFixtureId id, const FixtureShape& shape) {
    FixtureSlot* slot = impl->Fixture(id);
    if (slot == nullptr) return StaleId("SetShape", "fixture");
    if (!CheckShape("SetShape", shape)) return;
    // The casts below rely on the Box2D shape having the kind it was created with.
    if (shape.kind != slot->def.shape.kind) {
        Log::Error("physics: SetShape cannot turn a box into a circle or back; remove and add the fixture");
        return;
    }
    // Stored even while the fixture is off, so the new shape is used when it is switched on.
    slot->def.shape = shape;
    if (slot->fixture == nullptr) return;
    // Changed in place so that Box2D keeps the fixture's contacts and reports only real changes.
    if (shape.kind == ShapeKind::Box) {
        static_cast<b2PolygonShape*>(slot->fixture->GetShape())
            ->SetAsBox(shape.halfExtents.x, shape.halfExtents.y, ToB2(shape.center), ToB2Angle(shape.yaw));
    } else {
        auto* circle = static_cast<b2CircleShape*>(slot->fixture->GetShape());
        circle->m_radius = shape.radius;
        circle->m_p = ToB2(shape.center);
    }
    b2Body* body = slot->fixture->GetBody();
    // The area has changed, and Box2D does not recompute the mass by itself.
    body->ResetMassData();
    // Re-setting the pose refreshes the fixture's bounds in the broad phase.
    body->SetTransform(body->GetPosition(), body->GetAngle());
}

void PhysicsWorld::SetLayer(PhysicsFixtureId id, int layer) {
    FixtureSlot* slot = impl->Fixture(id);
    if (slot == nullptr) return StaleId("SetLayer", "fixture");
    // Counts from the next ray cast on. Layers are not passed to Box2D as a filter, so they have
    // no influence on contacts or trigger events.
    if (CheckLayer("SetLayer", layer)) slot->def.layer = layer;
}

void PhysicsWorld::Step(float dt) {
    // Cleared before the time step is checked, so a refused step leaves no old events to be
    // handled twice. Queued moves stay queued for the next good step.
    impl->raw.clear();
    impl->events.clear();
    if (!std::isfinite(dt) || dt <= 0.0f) {
        Refuse("Step", "time step", dt, "must be finite and positive");
        return;
    }
    for (std::uint32_t index : impl->moving) {
        BodySlot& slot = impl->bodies[index];
        slot.hasTarget = false;
        if (slot.kind == BodyKind::Kinematic) {
            // Kinematic bodies jump straight to the target, since nothing may stop them; the angle
            // is kept because MoveTo carries none.
            slot.body->SetTransform(ToB2(slot.target), slot.body->GetAngle());
            continue;
        }
        // The speed that covers the whole way in one step: from x = 1 to x = 1.5 in 0.02 s is 25
        // per second. Solids on the way can still stop the body short.
        const glm::vec2 velocity = (slot.target - FromB2(slot.body->GetPosition())) / dt;
        // A tiny dt can overflow even with good positions: 100000 / 1e-35 is beyond float. That
        // move is dropped and the other bodies still get theirs.
        if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
            Refuse("Step", "speed", velocity, "not finite");
            continue;
        }
        slot.body->SetLinearVelocity(ToB2(velocity));
    }
    impl->moving.clear();

    impl->stepping = true;
    impl->world.Step(dt, velocityIterations, positionIterations);
    // Box2D updates contacts before it moves the bodies; a zero step updates them again at the
    // poses reached, so the events describe the world as the step leaves it.
    impl->world.Step(0.0f, velocityIterations, positionIterations);
    impl->stepping = false;

    // Without this a body would keep sliding at its last speed when no new MoveTo comes. Kinematic
    // bodies are included, being dynamic to Box2D.
    for (b2Body* body = impl->world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    impl->NetEvents();
}

std::span<const TriggerEvent> PhysicsWorld::Events() const {
    // A view, not a copy: the next Step changes the list beneath it.
    return impl->events;
}

std::optional<PhysicsRayHit> PhysicsWorld::Raycast(glm::vec2 origin, glm::vec2 direction, float length,
                                                   std::uint32_t layerMask, RayTriggers triggers) const {
    if (!Check("Raycast", "origin", origin) || !Check("Raycast", "direction", direction) ||
        !Check("Raycast", "length", length))
        return std::nullopt;
    if (length < 0.0f) {
        Refuse("Raycast", "length", length, "negative");
        return std::nullopt;
    }
    // The direction need not be of unit length; only a zero one is refused.
    const float directionLength = std::hypot(direction.x, direction.y);
    if (directionLength == 0.0f) {
        Refuse("Raycast", "direction", direction, "zero");
        return std::nullopt;
    }
    // Valid questions with an empty answer, so nothing is logged. Box2D must not be given a ray of
    // no length.
    if (length == 0.0f || layerMask == 0) return std::nullopt;
    // With direction (0, 2) and length 5 the factor is 2.5, and the ray ends 5 along z from the
    // origin.
    const glm::vec2 end = origin + direction * (length / directionLength);
    ClosestRay ray(impl->fixtures, layerMask, triggers);
    impl->world.RayCast(&ray, ToB2(origin), ToB2(end));
    if (ray.bestIndex == 0) return std::nullopt;
    // The fraction runs from 0 to 1 over the whole ray, so 0.4 on a ray of length 5 is a distance
    // of 2.
    return PhysicsRayHit{impl->FixtureIdOf(ray.bestIndex), FromB2(ray.bestPoint), ray.bestFraction * length};
}

}  // namespace engine
