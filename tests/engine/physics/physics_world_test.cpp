/*
 * Drives PhysicsWorld through its public calls: a test creates bodies, adds fixtures to them, asks
 * for moves or poses, calls Step, and then reads events, positions, ray hits or the log. Events
 * belong to the latest Step, so they are read before the next one. The shared test class turns
 * fixture ids into names, which lets an event list be compared as plain text. Tests built on a
 * table of cases either make a new world per case, so that no contact carries over, or share one
 * world on purpose, so that damage done by one case shows up at the end.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Seconds per step. MoveTo is given a target and not a speed, so a shorter step means a faster
// body: 1.9 units in 0.02 s is 95 units per second.
constexpr float step = 0.02f;
// Visible inside the lambdas below without a capture, because it is a constant at namespace scope;
// a capturing lambda could not become the plain function pointer the case tables hold.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Takes half extents, so Box({0.5f, 0.5f}) is one unit wide and reaches 0.5 from its centre on
// both axes. The distances worked out in the tests depend on this.
FixtureDef Box(glm::vec2 halfExtents, bool isTrigger = false, int layer = 0) {
    FixtureDef def;
    def.shape.kind = ShapeKind::Box;
    def.shape.halfExtents = halfExtents;
    def.isTrigger = isTrigger;
    def.layer = layer;
    return def;
}

FixtureDef Circle(float radius, bool isTrigger = false, int layer = 0) {
    FixtureDef def;
    def.shape.kind = ShapeKind::Circle;
    def.shape.radius = radius;
    def.isTrigger = isTrigger;
    def.layer = layer;
    return def;
}

// A world whose fixtures have names, so that tests read the events as text.
class PhysicsWorldTest : public ::testing::Test {
protected:
    // Gives every fixture a body of its own, with yaw 0, and returns the fixture id because events
    // and ray hits speak of fixtures. The name is stored by slot index alone, so adding into a
    // reused slot replaces the old name.
    PhysicsFixtureId Add(const std::string& name, BodyKind kind, glm::vec2 position, const FixtureDef& def) {
        PhysicsBodyId body = world.CreateBody(kind, position, 0.0f);
        PhysicsFixtureId fixture = world.AddFixture(body, def);
        names[fixture.index] = name;
        return fixture;
    }

    PhysicsBodyId BodyOf(PhysicsFixtureId fixture) { return world.BodyOf(fixture); }

    // The events of one step as "first+second began|ended".
    std::vector<std::string> StepEvents() {
        // Advances the world exactly once per call, so two calls in a row check two different
        // steps. A test that wants to look at one step twice has to keep the returned list.
        world.Step(step);
        std::vector<std::string> out;
        for (const TriggerEvent& e : world.Events()) {
            // Keeps the order of the pair and of the list as the world gives them. Tests compare
            // whole vectors, so a swapped pair or a different order fails just as a missing event
            // does.
            out.push_back(names[e.first.index] + "+" + names[e.second.index] +
                          (e.phase == ContactPhase::Began ? " began" : " ended"));
        }
        return out;
    }

    using Events = std::vector<std::string>;
    // GoogleTest builds a new fixture object for each test, so bodies, contacts and names do not
    // leak from one test into another.
    PhysicsWorld world;
    std::map<std::uint32_t, std::string> names;
};

TEST_F(PhysicsWorldTest, BodyWalkingThroughTriggersReportsEachEnterAndExitAtTheStepItHappens) {
    // Created out of spatial order, so the order of the events is visibly the creation order.
    Add("far", BodyKind::Static, {4.0f, 0.0f}, Box({0.5f, 0.5f}, true));
    // Covers x from 1.0 to 2.0, while "far" covers 3.5 to 4.5. The player has radius 0.25, so it
    // touches "near" with its centre between 0.75 and 2.25, and "far" between 3.25 and 4.75.
    Add("near", BodyKind::Static, {1.5f, 0.0f}, Box({0.5f, 0.5f}, true));
    PhysicsFixtureId player = Add("player", BodyKind::Dynamic, {0.0f, 0.0f}, Circle(0.25f));

    // Target x for each step with the events expected from it. At 3.5 the player spans 3.25 to
    // 3.75, which is clear of "near" and already inside "far", so both changes fall into the same
    // step. At 1.5 it is still inside "near", and an overlap that merely continues gives no event.
    std::vector<std::pair<float, Events>> walk = {
        {0.5f, {}},
        {1.0f, {"near+player began"}},
        {1.5f, {}},
        // Leaving one volume and entering the other within one step: one list, creation order.
        {3.5f, {"far+player began", "near+player ended"}},
        {5.0f, {"far+player ended"}},
    };
    for (const auto& [x, expected] : walk) {
        world.MoveTo(BodyOf(player), {x, 0.0f});
        EXPECT_EQ(StepEvents(), expected) << "moving to x = " << x;
        // Triggers must not hold the player back: it has to reach the target even when it is
        // inside a volume.
        EXPECT_NEAR(world.Position(BodyOf(player)).x, x, 1e-4f);
    }
}

// An event needs a trigger on at least one side and a body that is not static on at least one
// side. The table covers both halves of the rule, including pairs that overlap and still must stay
// silent.
TEST_F(PhysicsWorldTest, PairsReportWhenOneSideIsATriggerAndOneBodyMoves) {
    struct Case {
        const char* name;
        BodyKind moverKind;
        bool moverIsTrigger;
        BodyKind standingKind;
        bool standingIsTrigger;
        bool reports;
    };
    const Case cases[] = {
        {"car body meets a road marker", BodyKind::Kinematic, false, BodyKind::Static, true, true},
        {"worker trigger meets a station trigger", BodyKind::Kinematic, true, BodyKind::Static, true, true},
        {"player trigger meets a wall", BodyKind::Dynamic, true, BodyKind::Static, false, true},
        {"worker trigger meets the player", BodyKind::Kinematic, true, BodyKind::Dynamic, false, true},
        {"car body meets a wall", BodyKind::Kinematic, false, BodyKind::Static, false, false},
        {"car body meets a car body", BodyKind::Kinematic, false, BodyKind::Kinematic, false, false},
        {"static trigger over a static trigger", BodyKind::Static, true, BodyKind::Static, true, false},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        PhysicsBodyId standing = w.CreateBody(c.standingKind, {0.0f, 0.0f}, 0.0f);
        w.AddFixture(standing, Box({0.5f, 0.5f}, c.standingIsTrigger));
        // The circle spans x from 0.05 to 0.55 and the box ends at 0.5, so the shapes overlap from
        // the start in every case. Whether an event comes then depends only on the kinds and the
        // trigger flags.
        PhysicsBodyId mover = w.CreateBody(c.moverKind, {0.3f, 0.0f}, 0.0f);
        w.AddFixture(mover, Circle(0.25f, c.moverIsTrigger));
        w.Step(step);
        // Has to be an ASSERT, since the next check reads element 0 of the list. A failure here
        // ends the whole test and skips the remaining cases.
        ASSERT_EQ(w.Events().size(), c.reports ? 1u : 0u) << c.name;
        if (c.reports) {
            EXPECT_EQ(w.Events()[0].phase, ContactPhase::Began) << c.name;
        }
    }
}

TEST_F(PhysicsWorldTest, OverlapThatBeginsAndEndsWithinOneStepReportsNothing) {
    // Both circles have radius 0.5, so they touch when their centres are closer than 1.0. At
    // distance 5 the first step has nothing to report.
    PhysicsFixtureId player = Add("player", BodyKind::Dynamic, {0.0f, 0.0f}, Circle(0.5f, true));
    PhysicsFixtureId agent = Add("agent", BodyKind::Kinematic, {5.0f, 0.0f}, Circle(0.5f));
    EXPECT_EQ(StepEvents(), Events{});

    // The agent is placed into the player's trigger while the player runs out of reach.
    world.SetPose(BodyOf(agent), {0.9f, 0.0f}, 0.0f);
    // For a moment the centres are 0.9 apart, which is an overlap, but after the move they are 2.4
    // apart. Events compare the state at the end of one step with the end of the one before, and
    // at both ends the pair is apart.
    world.MoveTo(BodyOf(player), {-1.5f, 0.0f});
    EXPECT_EQ(StepEvents(), Events{});

    // Brings the centres back to 0.9 with the agent standing still. The overlap now lasts to the
    // end of the step and is reported, which also shows that the silent step left no half-recorded
    // contact behind.
    world.MoveTo(BodyOf(player), {0.0f, 0.0f});
    EXPECT_EQ(StepEvents(), Events{"player+agent began"});
}

// An exit event means that something moved out. When a fixture is switched off, removed or loses
// its body, the contact must vanish silently, whichever side of the pair is dropped.
TEST_F(PhysicsWorldTest, DroppingAFixtureOrBodyEndsItsContactsWithoutExits) {
    struct Case {
        const char* name;
        void (*drop)(PhysicsWorld&, PhysicsFixtureId zone, PhysicsFixtureId player);
    };
    const Case cases[] = {
        {"zone switched off",
         [](PhysicsWorld& w, PhysicsFixtureId z, PhysicsFixtureId) { w.SetEnabled(z, false); }},
        {"player switched off",
         [](PhysicsWorld& w, PhysicsFixtureId, PhysicsFixtureId p) { w.SetEnabled(p, false); }},
        {"zone removed", [](PhysicsWorld& w, PhysicsFixtureId z, PhysicsFixtureId) { w.RemoveFixture(z); }},
        {"zone body destroyed",
         [](PhysicsWorld& w, PhysicsFixtureId z, PhysicsFixtureId) { w.DestroyBody(w.BodyOf(z)); }},
        {"player body destroyed",
         [](PhysicsWorld& w, PhysicsFixtureId, PhysicsFixtureId p) { w.DestroyBody(w.BodyOf(p)); }},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        PhysicsFixtureId zone =
            w.AddFixture(w.CreateBody(BodyKind::Static, {0.0f, 0.0f}, 0.0f), Box({1, 1}, true));
        PhysicsFixtureId player =
            w.AddFixture(w.CreateBody(BodyKind::Dynamic, {0.0f, 0.0f}, 0.0f), Circle(0.3f));
        w.Step(step);
        // Makes sure that a contact exists before the drop. Without it the empty lists below would
        // prove nothing.
        ASSERT_EQ(w.Events().size(), 1u) << c.name;

        c.drop(w, zone, player);
        // Checks several steps because an exit could also turn up late, or the pair could be found
        // again as a new overlap.
        for (int i = 0; i < 3; ++i) {
            w.Step(step);
            EXPECT_TRUE(w.Events().empty()) << c.name;
        }
    }
}

TEST_F(PhysicsWorldTest, SwitchingOnReportsWhatTheFixtureAlreadyOverlaps) {
    FixtureDef off = Box({1.0f, 1.0f}, true);
    // Set before the fixture is added, so the zone never takes part in a step while enabled until
    // SetEnabled is called.
    off.enabled = false;
    PhysicsFixtureId zone = Add("zone", BodyKind::Static, {0.0f, 0.0f}, off);
    PhysicsFixtureId player = Add("player", BodyKind::Dynamic, {0.0f, 0.0f}, Circle(0.3f));
    // Long enough at rest for Box2D to put the player to sleep, were it allowed to.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(StepEvents(), Events{});

    world.SetEnabled(zone, true);
    EXPECT_EQ(StepEvents(), Events{"zone+player began"});

    // Off and on again between two steps: the exit is dropped, the overlap is reported afresh.
    world.SetEnabled(zone, false);
    world.SetEnabled(zone, true);
    EXPECT_EQ(StepEvents(), Events{"zone+player began"});

    // While off, the player walks out and back in: nothing, then the overlap on switching on.
    world.SetEnabled(player, false);
    world.MoveTo(BodyOf(player), {3.0f, 0.0f});
    EXPECT_EQ(StepEvents(), Events{});
    // At 0.5 the player spans 0.2 to 0.8, inside the zone that ends at 1.0. At 3.0 it is well
    // outside. Being switched off stops the reports and not the movement.
    world.MoveTo(BodyOf(player), {0.5f, 0.0f});
    EXPECT_EQ(StepEvents(), Events{});
    world.SetEnabled(player, true);
    EXPECT_EQ(StepEvents(), Events{"zone+player began"});
    // Ends with an ordinary exit, to show that a fixture that was switched off and on again still
    // reports leaving.
    world.MoveTo(BodyOf(player), {3.0f, 0.0f});
    EXPECT_EQ(StepEvents(), Events{"zone+player ended"});
}

TEST_F(PhysicsWorldTest, ResizingKeepsContactsAndReportsOnlyRealChanges) {
    PhysicsFixtureId zone = Add("zone", BodyKind::Static, {0.0f, 0.0f}, Box({1.0f, 1.0f}, true));
    // The left edge of the player is at 1.2 - 0.3 = 0.9, so the zone reaches it when its half
    // width is more than 0.9. Of the sizes used below, 2.0 and 1.5 overlap and 0.5 does not.
    Add("player", BodyKind::Dynamic, {1.2f, 0.0f}, Circle(0.3f));
    EXPECT_EQ(StepEvents(), Events{"zone+player began"});

    FixtureShape shape = Box({1.0f, 1.0f}).shape;
    shape.halfExtents = {2.0f, 2.0f};
    world.SetShape(zone, shape);
    // Growing from 1.0 to 2.0 keeps the overlap. If resizing were done by removing the fixture and
    // adding it again, a second "began" would appear here.
    EXPECT_EQ(StepEvents(), Events{});
    shape.halfExtents = {0.5f, 0.5f};
    world.SetShape(zone, shape);
    EXPECT_EQ(StepEvents(), Events{"zone+player ended"});
    shape.halfExtents = {1.5f, 1.5f};
    world.SetShape(zone, shape);
    EXPECT_EQ(StepEvents(), Events{"zone+player began"});

    Log::Capture log;
    // A box fixture given a circle is logged as an error case of SetShape, and the existing
    // contact must come through without an event.
    world.SetShape(zone, Circle(1.0f).shape);
    EXPECT_TRUE(log.Contains("SetShape"));
    EXPECT_EQ(StepEvents(), Events{});
}

// The player has radius 0.5 and the wall face is at x = 3.0, so its centre should come to rest
// near 2.5. The checks accept 2.45 to 2.52, which allows for the small overlap and gap a solver
// leaves.
TEST_F(PhysicsWorldTest, DynamicBodyMovedIntoAWallStopsAtItsFace) {
    struct Case {
        const char* name;
        float wallHalfWidth;
        float perStep;  // Distance asked for each step along +x.
        int steps;
    };
    // The first case asks for 60 * 0.1 = 6 units in small moves. In the thin cases the wall covers
    // 3.0 to 3.1, and one move from 1.5 aims at 3.4, so a check of the end position alone would
    // find the centre already past the wall.
    const Case cases[] = {
        {"walking into a thick wall", 0.5f, 0.1f, 60},
        {"one long move at a thin wall", 0.05f, 1.9f, 1},
        {"running hard at a thin wall", 0.05f, 1.9f, 20},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        const float wallFace = 3.0f;
        w.AddFixture(w.CreateBody(BodyKind::Static, {wallFace + c.wallHalfWidth, 0.0f}, 0.0f),
                     Box({c.wallHalfWidth, 5.0f}));
        PhysicsBodyId player = w.CreateBody(BodyKind::Dynamic, {1.5f, 0.0f}, 0.0f);
        w.AddFixture(player, Circle(0.5f));
        for (int i = 0; i < c.steps; ++i) {
            // Aims from where the body really is, so the distance a wall refused does not pile up
            // and each step pushes equally hard.
            w.MoveTo(player, w.Position(player) + glm::vec2(c.perStep, 0.0f));
            w.Step(step);
        }
        const float x = w.Position(player).x;
        EXPECT_LT(x, wallFace - 0.5f + 0.02f) << c.name;
        EXPECT_GT(x, wallFace - 0.5f - 0.05f) << c.name;
        EXPECT_NEAR(w.Position(player).y, 0.0f, 1e-3f) << c.name;
    }
}

TEST_F(PhysicsWorldTest, BodyPushedAlongAWallSlidesAndStaysWhereTheStepLeftIt) {
    world.AddFixture(world.CreateBody(BodyKind::Static, {3.5f, 0.0f}, 0.0f), Box({0.5f, 20.0f}));
    PhysicsBodyId player = world.CreateBody(BodyKind::Dynamic, {2.4f, 0.0f}, 0.0f);
    world.AddFixture(player, Circle(0.5f));
    for (int i = 0; i < 20; ++i) {
        // Pushes diagonally from a gap of 0.1 to the wall. Twenty steps ask for 2.0 units along
        // it, and the check on y wants more than 1.8 of them.
        world.MoveTo(player, world.Position(player) + glm::vec2(0.1f, 0.1f));
        world.Step(step);
    }
    const glm::vec2 stopped = world.Position(player);
    EXPECT_GT(stopped.y, 1.8f);  // The push into the wall did not eat the motion along it.
    EXPECT_LT(stopped.x, 2.52f);

    // No MoveTo here: a request counts for one step, and the body must not coast on. The solver
    // may still ease it out of the wall, so x gets a small tolerance, while y has to stay exactly
    // the same.
    for (int i = 0; i < 10; ++i) world.Step(step);
    EXPECT_NEAR(world.Position(player).x, stopped.x, 1e-3f);
    EXPECT_EQ(world.Position(player).y, stopped.y);
}

// A kinematic body goes exactly where it is told, even into a wall or a player, and a dynamic body
// is not stopped by it.
TEST_F(PhysicsWorldTest, KinematicBodiesFollowTheirPoseAndNeitherPushNorArePushed) {
    world.AddFixture(world.CreateBody(BodyKind::Static, {3.0f, 0.0f}, 0.0f), Box({0.5f, 5.0f}));
    PhysicsBodyId car = world.CreateBody(BodyKind::Kinematic, {0.0f, 0.0f}, 0.0f);
    world.AddFixture(car, Box({1.0f, 0.5f}));
    PhysicsBodyId player = world.CreateBody(BodyKind::Dynamic, {0.0f, 3.0f}, 0.0f);
    world.AddFixture(player, Circle(0.5f));

    // The car drives into the wall and the player, who stays put.
    world.MoveTo(car, {3.0f, 0.0f});
    world.Step(step);
    // Puts the car over the player, whose centre is 0.2 away. The exact comparison of the player's
    // position below then shows that the overlap did not push it at all.
    world.SetPose(car, {0.0f, 2.8f}, 0.5f);
    world.Step(step);
    EXPECT_EQ(world.Position(car), glm::vec2(0.0f, 2.8f));
    EXPECT_FLOAT_EQ(world.Yaw(car), 0.5f);
    EXPECT_EQ(world.Position(player), glm::vec2(0.0f, 3.0f));

    // The player walks through the car unhindered.
    world.MoveTo(player, {0.0f, 2.0f});
    world.Step(step);
    EXPECT_NEAR(world.Position(player).y, 2.0f, 1e-4f);
    EXPECT_EQ(world.Position(car), glm::vec2(0.0f, 2.8f));
}

TEST_F(PhysicsWorldTest, RaycastFindsTheClosestFixtureOnTheMaskedLayers) {
    constexpr int carLayer = 3;
    constexpr int wallLayer = 1;
    // Shares the car's layer, so a mask cannot tell the two apart; only the RayTriggers argument
    // decides whether the marker is hit.
    PhysicsFixtureId marker =
        Add("marker", BodyKind::Static, {2.0f, 0.0f}, Box({0.2f, 1.0f}, true, carLayer));
    PhysicsFixtureId car = Add("car", BodyKind::Kinematic, {4.0f, 0.0f}, Box({0.5f, 0.5f}, false, carLayer));
    PhysicsFixtureId wall = Add("wall", BodyKind::Static, {8.0f, 0.0f}, Box({0.5f, 3.0f}, false, wallLayer));
    // Stands with its near face at 2.9, in front of the car's at 3.5. If a switched-off fixture
    // could be hit, the car cases would return this one.
    PhysicsFixtureId hidden =
        Add("hidden", BodyKind::Static, {3.0f, 0.0f}, Box({0.1f, 1.0f}, false, carLayer));
    world.SetEnabled(hidden, false);

    struct Case {
        const char* name;
        glm::vec2 origin;
        glm::vec2 direction;
        float length;
        std::uint32_t mask;
        RayTriggers triggers;
        PhysicsFixtureId expected;  // Null: no hit.
        float distance;
    };
    // Distances run from the origin to the near face: 2.0 - 0.2 = 1.8 for the marker, 4.0 - 0.5 =
    // 3.5 for the car and 8.0 - 0.5 = 7.5 for the wall. "walls only" passes a direction of length
    // 2 and still expects 7.5, so distance is in world units. A ray that starts inside the car
    // skips it and finds the wall 3.5 further on.
    const Case cases[] = {
        {"cars pass the marker and the switched-off board",
         {0, 0},
         {1, 0},
         10,
         1u << carLayer,
         RayTriggers::Ignore,
         car,
         3.5f},
        {"triggers when asked", {0, 0}, {1, 0}, 10, 1u << carLayer, RayTriggers::Hit, marker, 1.8f},
        {"walls only", {0, 0}, {2, 0}, 10, 1u << wallLayer, RayTriggers::Ignore, wall, 7.5f},
        {"every layer", {0, 0}, {1, 0}, 10, ~0u, RayTriggers::Ignore, car, 3.5f},
        {"too short", {0, 0}, {1, 0}, 3.4f, ~0u, RayTriggers::Ignore, {}, 0},
        {"from inside the car", {4, 0}, {1, 0}, 10, ~0u, RayTriggers::Ignore, wall, 3.5f},
        {"pointing away", {0, 0}, {-1, 0}, 10, ~0u, RayTriggers::Hit, {}, 0},
        {"empty mask", {0, 0}, {1, 0}, 10, 0u, RayTriggers::Hit, {}, 0},
        {"layer with nothing on it", {0, 0}, {1, 0}, 10, 1u << 31, RayTriggers::Hit, {}, 0},
        {"zero length", {0, 0}, {1, 0}, 0, ~0u, RayTriggers::Hit, {}, 0},
    };
    for (const Case& c : cases) {
        auto hit = world.Raycast(c.origin, c.direction, c.length, c.mask, c.triggers);
        if (c.expected.IsNull()) {
            // The message reads the hit, which is fine because GoogleTest evaluates it only when
            // the check fails, and then a hit exists.
            EXPECT_FALSE(hit.has_value()) << c.name << ": hit " << names[hit->fixture.index];
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.name;
        EXPECT_EQ(names[hit->fixture.index], names[c.expected.index]) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        // Uses just the sign of the direction, since its length does not scale the distance. From
        // inside the car this gives 4 + 3.5 = 7.5, the face of the wall.
        EXPECT_NEAR(hit->point.x, c.origin.x + c.distance * (c.direction.x > 0 ? 1 : -1), 1e-4f) << c.name;
    }
}

// Fixes the sign of yaw. The second component of a vec2 is world z here, and a positive quarter
// turn carries +z onto +x.
TEST_F(PhysicsWorldTest, YawTurnsPlusZTowardsPlusX) {
    // A counter a quarter turn round: its local +z offset lands on world +x.
    FixtureDef def = Box({0.1f, 0.1f});
    def.shape.center = {0.0f, 2.0f};
    PhysicsBodyId counter = world.CreateBody(BodyKind::Static, {0.0f, 0.0f}, 1.5707964f);
    PhysicsFixtureId front = world.AddFixture(counter, def);
    EXPECT_FLOAT_EQ(world.Yaw(counter), 1.5707964f);

    // The box centre lands at (2, 0), so its near face is at 1.9. Turned the other way it would
    // sit at (-2, 0), behind the start of the ray, and nothing would be hit.
    auto hit = world.Raycast({-1.0f, 0.0f}, {1.0f, 0.0f}, 5.0f, ~0u);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->fixture, front);
    EXPECT_NEAR(hit->point.x, 1.9f, 1e-4f);

    // A box's own yaw composes the same way: a long thin box turned a quarter lies along z.
    FixtureDef plank = Box({1.0f, 0.05f});
    plank.shape.yaw = 1.5707964f;
    world.DestroyBody(counter);
    world.AddFixture(world.CreateBody(BodyKind::Static, {0.0f, 0.0f}, 0.0f), plank);
    // Turned, the plank reaches from z = -1 to 1, so the ray at 0.8 hits and the one at 1.2
    // misses. Without the turn it would reach only 0.05 along z and both would miss.
    EXPECT_TRUE(world.Raycast({-1.0f, 0.8f}, {1.0f, 0.0f}, 5.0f, ~0u).has_value());
    EXPECT_FALSE(world.Raycast({-1.0f, 1.2f}, {1.0f, 0.0f}, 5.0f, ~0u).has_value());
}

TEST_F(PhysicsWorldTest, StaleIdsReadAsGoneEvenWhenTheirSlotIsReused) {
    PhysicsBodyId first = world.CreateBody(BodyKind::Static, {0.0f, 0.0f}, 0.0f);
    PhysicsFixtureId oldZone = world.AddFixture(first, Box({1.0f, 1.0f}, true));
    world.DestroyBody(first);
    PhysicsBodyId second = world.CreateBody(BodyKind::Static, {0.0f, 0.0f}, 0.0f);
    PhysicsFixtureId newZone = world.AddFixture(second, Box({1.0f, 1.0f}, true));
    // The point of the test depends on the slot being reused. Both fixtures then have the same
    // index, so an id must hold more than its index to be told apart.
    ASSERT_EQ(newZone.index, oldZone.index);

    EXPECT_FALSE(world.IsValid(first));
    EXPECT_FALSE(world.IsValid(oldZone));
    EXPECT_TRUE(world.BodyOf(oldZone).IsNull());
    EXPECT_EQ(world.BodyOf(newZone), second);

    Log::Capture log;
    // These three calls use stale ids whose slots now belong to live objects. None of them may
    // touch the new zone or the new body.
    world.SetEnabled(oldZone, false);
    world.RemoveFixture(oldZone);
    world.DestroyBody(first);
    EXPECT_TRUE(world.IsEnabled(newZone));
    EXPECT_TRUE(world.IsValid(second));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // Only the switch; removing twice is harmless.
}

TEST_F(PhysicsWorldTest, RefusesValuesBox2DCannotTakeAndLogsThem) {
    // Position and yaw are not zero, so that a refused call that was carried out in part, such as
    // a reset to the origin, is seen by the checks at the end.
    PhysicsBodyId player = world.CreateBody(BodyKind::Dynamic, {1.0f, 2.0f}, 0.25f);
    PhysicsFixtureId body = world.AddFixture(player, Circle(0.5f));
    PhysicsBodyId wall = world.CreateBody(BodyKind::Static, {5.0f, 0.0f}, 0.0f);

    struct Case {
        const char* name;
        void (*call)(PhysicsWorld&, PhysicsBodyId player, PhysicsBodyId wall, PhysicsFixtureId body);
        // Part of the expected message. It can be short, because the number of errors is checked
        // separately.
        const char* said;
    };
    const Case cases[] = {
        {"body at nan",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_TRUE(w.CreateBody(BodyKind::Static, {nan, 0}, 0).IsNull());
         },
         "CreateBody refused position (nan, 0): not finite"},
        {"body with infinite yaw",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_TRUE(w.CreateBody(BodyKind::Dynamic, {0, 0}, inf).IsNull());
         },
         "CreateBody refused yaw inf"},
        {"body far away",
         [](PhysicsWorld& w, auto, auto, auto) {
             // Finite, yet still refused: being a number is not enough, the position must also lie
             // within the supported range.
             EXPECT_TRUE(w.CreateBody(BodyKind::Static, {0, 1e9f}, 0).IsNull());
         },
         "out of range"},
        {"teleport to nan",
         [](PhysicsWorld& w, PhysicsBodyId p, auto, auto) {
             // Both components are bad, but one refused call must still log one error and not one
             // for each component.
             w.SetPose(p, {nan, nan}, 0);
         },
         "SetPose refused position"},
        {"teleport with nan yaw",
         [](PhysicsWorld& w, PhysicsBodyId p, auto, auto) {
             // The position is valid and only the yaw is bad. The call has to be refused as a
             // whole; setting the position first would move the player to the origin.
             w.SetPose(p, {0, 0}, nan);
         },
         "SetPose refused yaw"},
        {"move to infinity",
         [](PhysicsWorld& w, PhysicsBodyId p, auto, auto) {
             w.MoveTo(p, {-inf, 0});
         },
         "MoveTo refused target"},
        {"move a wall",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             w.MoveTo(s, {0, 0});
         },
         "MoveTo on a static body"},
        {"nan box",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             EXPECT_TRUE(w.AddFixture(s, Box({nan, 1})).IsNull());
         },
         "AddFixture refused box half extents (nan, 1)"},
        {"flat box",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             // A half extent of 0 is finite and not negative, but it leaves a box without area.
             EXPECT_TRUE(w.AddFixture(s, Box({1, 0})).IsNull());
         },
         "too small"},
        {"negative circle",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             EXPECT_TRUE(w.AddFixture(s, Circle(-1)).IsNull());
         },
         "AddFixture refused circle radius -1"},
        {"off-centre at infinity",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             FixtureDef d = Circle(1);
             d.shape.center = {inf, 0};
             EXPECT_TRUE(w.AddFixture(s, d).IsNull());
         },
         "shape centre"},
        {"layer 32",
         [](PhysicsWorld& w, auto, PhysicsBodyId s, auto) {
             // Layers are bits of a 32-bit mask, so 0 to 31 are valid and 32 is the first one past
             // the end. The -1 case further down covers the lower end.
             EXPECT_TRUE(w.AddFixture(s, Circle(1, false, 32)).IsNull());
         },
         "layer 32"},
        {"resize to nan",
         [](PhysicsWorld& w, auto, auto, PhysicsFixtureId f) { w.SetShape(f, Circle(nan).shape); },
         "SetShape refused circle radius nan"},
        {"layer -1", [](PhysicsWorld& w, auto, auto, PhysicsFixtureId f) { w.SetLayer(f, -1); },
         "SetLayer refused layer -1"},
        {"step of nan", [](PhysicsWorld& w, auto, auto, auto) { w.Step(nan); }, "Step refused time step nan"},
        {"step of zero", [](PhysicsWorld& w, auto, auto, auto) { w.Step(0); }, "Step refused time step 0"},
        {"ray from nan",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_FALSE(w.Raycast({nan, 0}, {1, 0}, 1, ~0u));
         },
         "Raycast refused origin"},
        {"ray without direction",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_FALSE(w.Raycast({0, 0}, {0, 0}, 1, ~0u));
         },
         "Raycast refused direction (0, 0): zero"},
        {"ray of infinite length",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, inf, ~0u));
         },
         "Raycast refused length inf"},
        {"ray of negative length",
         [](PhysicsWorld& w, auto, auto, auto) {
             EXPECT_FALSE(w.Raycast({0, 0}, {1, 0}, -1, ~0u));
         },
         "negative"},
    };
    for (const Case& c : cases) {
        Log::Capture log;
        // All cases use the same world and player. That is what gives the checks after the loop
        // their meaning.
        c.call(world, player, wall, body);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name;
        EXPECT_TRUE(log.Contains(c.said))
            << c.name << ": said " << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }

    // Nothing refused reached the world: the player is where it was and still moves normally.
    world.Step(step);
    EXPECT_EQ(world.Position(player), glm::vec2(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(world.Yaw(player), 0.25f);
    world.MoveTo(player, {1.5f, 2.0f});
    world.Step(step);
    EXPECT_NEAR(world.Position(player).x, 1.5f, 1e-4f);
}

}  // namespace
}  // namespace engine
