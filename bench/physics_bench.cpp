// One physics step of a busy shop: 300 trigger volumes (stations, zones, seats, piles, road
// markers) and 60 moving bodies (the player, workers, customers, cars) walking among them.
// Goal: at most 0.3 ms a step of the world. The same shop built from scene objects measures
// what the components add: syncing transforms in, positions out, and the trigger callbacks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace {

using engine::BodyKind;
using engine::FixtureDef;
using engine::PhysicsBodyId;
using engine::PhysicsWorld;
using engine::ShapeKind;

// Seconds per step. The walkers' clock and the world advance by the same amount, and the scene
// benchmark passes it as its frame time.
constexpr float step = 0.02f;
constexpr float shopHalfSize = 20.0f;

// Fills in both the box extents and the circle radius, so one size serves either kind. A box of
// size 0.8 comes out 1.6 by 1.12, since the extents are halves.
FixtureDef Shape(ShapeKind kind, float size, bool isTrigger) {
    FixtureDef def;
    def.shape.kind = kind;
    def.shape.halfExtents = {size, size * 0.7f};
    def.shape.radius = size;
    def.isTrigger = isTrigger;
    return def;
}

// A body and the circle it follows. Its target is computed afresh from the time in Where, so
// errors do not build up from step to step.
struct Walker {
    PhysicsBodyId body;
    glm::vec2 centre;
    float radius;
    float phase;
    float angularSpeed;
};

struct BusyShop {
    PhysicsWorld world;
    std::vector<Walker> walkers;
    // Starts at 0, the time the constructor uses to place the walkers; the two must agree or the
    // first step would make them jump.
    float curTime = 0.0f;

    BusyShop(int triggers, int movers) {
        // Outer walls and a few counters for the solid bodies to press against.
        const FixtureDef wallX = [] {
            FixtureDef d;
            d.shape.halfExtents = {shopHalfSize, 0.25f};
            return d;
        }();
        const FixtureDef wallZ = [] {
            FixtureDef d;
            d.shape.halfExtents = {0.25f, shopHalfSize};
            return d;
        }();
        // Each wall is centred on the edge of the floor and 0.5 thick, so its inner face lies at
        // 19.75.
        world.AddFixture(world.CreateBody(BodyKind::Static, {0.0f, shopHalfSize}, 0.0f), wallX);
        world.AddFixture(world.CreateBody(BodyKind::Static, {0.0f, -shopHalfSize}, 0.0f), wallX);
        world.AddFixture(world.CreateBody(BodyKind::Static, {shopHalfSize, 0.0f}, 0.0f), wallZ);
        world.AddFixture(world.CreateBody(BodyKind::Static, {-shopHalfSize, 0.0f}, 0.0f), wallZ);
        // Four by four solid boxes with centres from -15 to 15, each turned 0.3 further than the
        // one before, so that contacts form at many angles.
        for (int i = 0; i < 16; ++i) {
            const glm::vec2 at{-15.0f + 10.0f * static_cast<float>(i % 4),
                               -15.0f + 10.0f * static_cast<float>(i / 4)};
            world.AddFixture(world.CreateBody(BodyKind::Static, at, 0.3f * static_cast<float>(i)),
                             Shape(ShapeKind::Box, 0.8f, false));
        }

        // Trigger volumes on a jittered grid, boxes and circles of station to seat size.
        const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(triggers))));
        // One unit is kept free along each wall. For 300 triggers there are 18 in a row, since the
        // root is about 17.3, and the spacing is 38 / 18, about 2.11.
        const float spacing = 2.0f * (shopHalfSize - 1.0f) / static_cast<float>(perRow);
        for (int i = 0; i < triggers; ++i) {
            // Depends only on the index, so every run gets the same layout. It stays within 0.3
            // and is added to one axis and taken from the other, which shifts a trigger along a
            // diagonal.
            const float jitter = 0.3f * std::sin(static_cast<float>(i) * 12.9898f);
            const glm::vec2 at{
                -shopHalfSize + 1.0f + spacing * (static_cast<float>(i % perRow) + 0.5f) + jitter,
                -shopHalfSize + 1.0f + spacing * (static_cast<float>(i / perRow) + 0.5f) - jitter};
            const ShapeKind kind = i % 3 == 0 ? ShapeKind::Circle : ShapeKind::Box;
            // The size cycles through 0.5, 0.6, 0.7 and 0.8 as i % 4 goes from 0 to 3.
            world.AddFixture(world.CreateBody(BodyKind::Static, at, 0.0f),
                             Shape(kind, 0.5f + 0.4f * static_cast<float>(i % 4) * 0.25f, true));
        }

        // Every mover has a solid body and a hand-off trigger, like a carrier; a third are
        // dynamic (moved by position, stopped by walls), the rest kinematic agents and cars.
        for (int i = 0; i < movers; ++i) {
            const float fi = static_cast<float>(i);
            Walker w;
            // Seven centres to a row. With 60 movers the outermost centre is at 12 and the largest
            // circle has radius 6, so the paths reach 18 and stay inside the walls. From mover 63
            // on, a tenth row at 15 would lead circles into the wall.
            w.centre = {-12.0f + 4.0f * static_cast<float>(i % 7), -12.0f + 3.0f * static_cast<float>(i / 7)};
            w.radius = 2.0f + static_cast<float>(i % 5);
            w.phase = fi * 0.7f;
            // Radians per second. Even movers turn one way at 1.0 or 1.2, odd ones the other way
            // at 1.1 or 1.3, so neighbours keep meeting and parting instead of circling in
            // formation.
            w.angularSpeed = (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + 0.1f * static_cast<float>(i % 4));
            const BodyKind kind = i % 3 == 0 ? BodyKind::Dynamic : BodyKind::Kinematic;
            // Created on its circle at time 0, so the first step moves it only a short way along
            // the arc, at most about 0.16 (radius 6 at 1.3 rad/s for 0.02 s).
            w.body = world.CreateBody(kind, Where(w, 0.0f), 0.0f);
            world.AddFixture(w.body, Shape(ShapeKind::Circle, 0.35f, false));
            FixtureDef handOff = Shape(ShapeKind::Circle, 0.6f, true);
            // With radius 0.6 the trigger reaches from 0.2 behind the body's centre to 1.0 ahead
            // of it.
            handOff.shape.center = {0.0f, 0.4f};
            world.AddFixture(w.body, handOff);
            walkers.push_back(w);
        }
    }

    static glm::vec2 Where(const Walker& w, float time) {
        const float a = w.phase + w.angularSpeed * time;
        return w.centre + w.radius * glm::vec2(std::cos(a), std::sin(a));
    }

    std::size_t Step() {
        // The clock moves first, so the targets set below are where the walkers should be at the
        // end of this step.
        curTime += step;
        for (const Walker& w : walkers) world.MoveTo(w.body, Where(w, curTime));
        world.Step(step);
        return world.Events().size();
    }
};

void BM_PhysicsStepBusyShop(benchmark::State& state) {
    BusyShop shop(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Walk for a while first so that the measured steps see settled contacts.
    for (int i = 0; i < 100; ++i) shop.Step();
    // Counted from here so that the warm-up's events stay out of the average.
    std::size_t events = 0;
    for (auto _ : state) events += shop.Step();
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepBusyShop)->Args({300, 60})->Unit(benchmark::kMillisecond);

// Walks its body round a circle by position, as the player controller and the agents do.
class CircleWalker : public engine::Component {
public:
    glm::vec3 centre{0.0f};
    float radius = 1.0f;
    float angularSpeed = 1.0f;
    float phase = 0.0f;
    // Must be set before the first FixedUpdate, which uses it unchecked.
    engine::RigidBody* body = nullptr;
    int curEntered = 0;

    glm::vec3 Where(double time) const {
        const float a = phase + angularSpeed * static_cast<float>(time);
        return centre + radius * glm::vec3(std::cos(a), 0.0f, std::sin(a));
    }
    void FixedUpdate() override {
        const glm::vec3 next = Where(scene().GetTime().time);
        // Kinematic movers are driven through their transform, so the step also pays for carrying
        // that into the physics world; the others ask their body to move.
        if (body->isKinematic)
            transform().SetPosition(next);
        else
            body->MovePosition(next);
    }
    void OnTriggerEnter(engine::Collider&) override { ++curEntered; }
};

// The counterpart of Shape for scene objects. Collider sizes are full widths where Shape takes
// halves, hence 2.0 and 1.4 for its 1 and 0.7: size 0.5 gives a box 1.0 by 0.7 in both.
engine::Collider& AddCollider(engine::GameObject& o, ShapeKind kind, float size, bool isTrigger) {
    auto& c = o.AddComponent<engine::Collider>();
    c.shape = kind;
    c.size = {2.0f * size, 1.0f, 1.4f * size};
    c.radius = size;
    c.isTrigger = isTrigger;
    return c;
}

void BM_PhysicsSceneStepBusyShop(benchmark::State& state) {
    const int triggers = static_cast<int>(state.range(0));
    const int movers = static_cast<int>(state.range(1));
    engine::Scene scene;
    {
        // Held until the closing brace of this block, so the whole shop is created while it lives
        // and it is gone before the first frame.
        auto build = scene.Build();
        const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(triggers))));
        const float spacing = 2.0f * (shopHalfSize - 1.0f) / static_cast<float>(perRow);
        engine::GameObject& stations = scene.CreateObject("Stations");
        for (int i = 0; i < triggers; ++i) {
            engine::GameObject& zone = scene.CreateObject("Zone", &stations.transform());
            // The same grid as in BusyShop without the jitter; the floor's second axis is z here.
            zone.transform().SetPosition(
                {-shopHalfSize + 1.0f + spacing * (static_cast<float>(i % perRow) + 0.5f), 0.0f,
                 -shopHalfSize + 1.0f + spacing * (static_cast<float>(i / perRow) + 0.5f)});
            AddCollider(zone, i % 3 == 0 ? ShapeKind::Circle : ShapeKind::Box,
                        0.5f + 0.1f * static_cast<float>(i % 4), true);
        }
        for (int i = 0; i < movers; ++i) {
            engine::GameObject& mover = scene.CreateObject("Mover");
            auto& walker = mover.AddComponent<CircleWalker>();
            walker.centre = {-12.0f + 4.0f * static_cast<float>(i % 7), 0.0f,
                             -12.0f + 3.0f * static_cast<float>(i / 7)};
            walker.radius = 2.0f + static_cast<float>(i % 5);
            walker.phase = static_cast<float>(i) * 0.7f;
            walker.angularSpeed = (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + 0.1f * static_cast<float>(i % 4));
            mover.transform().SetPosition(walker.Where(0.0));
            walker.body = &mover.AddComponent<engine::RigidBody>();
            walker.body->isKinematic = i % 3 != 0;
            AddCollider(mover, ShapeKind::Circle, 0.35f, false);
            engine::GameObject& handOff = scene.CreateObject("HandOff", &mover.transform());
            // A child object takes the place of the second fixture; 0.4 along z matches the 0.4
            // offset used there.
            handOff.transform().SetLocalPosition({0.0f, 0.0f, 0.4f});
            AddCollider(handOff, ShapeKind::Circle, 0.6f, true);
        }
    }
    for (int i = 0; i < 100; ++i) scene.Frame(step);
    for (auto _ : state) scene.Frame(step);
}
// The second run puts ten times the triggers on the same floor: 55 in a row, about 0.69 apart, so
// zones up to 1.6 wide overlap and a mover touches several at once.
BENCHMARK(BM_PhysicsSceneStepBusyShop)->Args({300, 60})->Args({3000, 60})->Unit(benchmark::kMillisecond);

}  // namespace
