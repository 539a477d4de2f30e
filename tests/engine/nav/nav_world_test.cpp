#include "engine/nav/nav_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// One step at 60 frames a second; loop counts such as 20 * 60 therefore read as seconds times
// frames.
constexpr float Frame = 1.0f / 60.0f;

// Takes half extents, unlike the scene tests' AddSurface, which takes full sizes. The turn is
// given in degrees and stored in radians.
NavBox Box(glm::vec3 centre, glm::vec3 halfExtents, float yawDegrees = 0.0f, std::string name = "box") {
    return NavBox{centre, halfExtents, glm::radians(yawDegrees), std::move(name)};
}

// A 12 x 12 m floor whose top is at y = 0.
NavBox ShopFloor(float yawDegrees = 0.0f) {
    return Box({0.0f, -0.05f, 0.0f}, {6.0f, 0.05f, 6.0f}, yawDegrees, "floor");
}

bool InsideFootprint(const NavBox& box, glm::vec3 p) {
    // Turning the offset back by the box's yaw brings the point into the box's own axes, where a
    // plain comparison with the half extents is enough. Height is ignored, and a point exactly on
    // an edge counts as outside.
    const glm::vec3 local = glm::inverse(glm::angleAxis(box.yaw, glm::vec3(0, 1, 0))) * (p - box.centre);
    return std::abs(local.x) < box.halfExtents.x && std::abs(local.z) < box.halfExtents.z;
}

// Steps the world until the agent is within tolerance of the goal; returns the frames it took, or -1.
int WalkTo(NavWorld& world, NavAgentId agent, glm::vec3 goal, int maxFrames, float tolerance = 0.15f,
           std::vector<glm::vec3>* track = nullptr) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
        // The world is stepped before the check, so an agent already at its goal still returns 1.
        // Callers can therefore test for a result above 0.
        world.Update(Frame);
        // The position is recorded before the return below, so the track includes the frame of
        // arrival.
        if (track) track->push_back(world.Position(agent));
        if (glm::distance(world.Position(agent), goal) < tolerance) return frame;
    }
    return -1;
}

// One walk: the boxes to build from and the two ends of the route. The goal's height matters, as
// arrival is measured in three dimensions.
struct DetourCase {
    const char* name;
    std::vector<NavBox> floors;
    std::vector<NavBox> obstacles;
    glm::vec3 start;
    glm::vec3 goal;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const DetourCase& c, std::ostream* out) {
    *out << c.name;
}

class NavWorldDetourTest : public ::testing::TestWithParam<DetourCase> {};

// The straight line from start to goal runs through a wall: the agent has to find the way round.
TEST_P(NavWorldDetourTest, AgentWalksAroundObstaclesToItsDestination) {
    const DetourCase& c = GetParam();
    NavWorld world;
    ASSERT_TRUE(world.Build(c.floors, c.obstacles));
    const NavAgentId agent = world.AddAgent(c.start);
    // Checked first, so that a start point off the mesh fails here and not as a walk that goes
    // nowhere.
    ASSERT_TRUE(world.IsOnMesh(agent));
    ASSERT_TRUE(world.SetDestination(agent, c.goal));

    std::vector<glm::vec3> track;
    const int frames = WalkTo(world, agent, c.goal, 20 * 60, 0.15f, &track);
    EXPECT_GT(frames, 0) << "ended at " << world.Position(agent).x << ", " << world.Position(agent).z;
    // Every frame is checked against the plain footprint, not one grown by the agent radius: the
    // agent's centre must stay out of the box.
    for (const glm::vec3& p : track) {
        for (const NavBox& obstacle : c.obstacles) {
            ASSERT_FALSE(InsideFootprint(obstacle, p))
                << "walked through " << obstacle.name << " at " << p.x << ", " << p.z;
        }
    }
    // Once there it stays there.
    for (int i = 0; i < 60; ++i) world.Update(Frame);
    EXPECT_LT(glm::distance(world.Position(agent), c.goal), 0.15f);
}

// The first wall covers x from -6 to 3 and leaves 3 m open at the east end. In the second case
// floor, wall and both ends are turned by the same 30 degrees, and the wall, 8 m long on a 12 m
// floor, leaves 2 m at either end. In the third the start lies inside a U that opens towards
// negative z, so the agent must first walk away from its goal, past z = -4, and later climb the
// 0.1 m step at x = 0.
INSTANTIATE_TEST_SUITE_P(
    Scenes, NavWorldDetourTest,
    ::testing::Values(
        DetourCase{"WallWithAGapAtOneEnd",
                   {ShopFloor()},
                   {Box({-1.5f, 0.5f, 0.0f}, {4.5f, 0.5f, 0.2f}, 0.0f, "wall")},
                   {-3.0f, 0.0f, -4.0f},
                   {-3.0f, 0.0f, 4.0f}},
        DetourCase{"TurnedFloorAndTurnedWall",
                   {ShopFloor(30.0f)},
                   {Box({0.0f, 0.5f, 0.0f}, {0.2f, 0.5f, 4.0f}, 30.0f, "wall")},
                   glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) * glm::vec3(-3.0f, 0.0f, 0.0f),
                   glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) * glm::vec3(3.0f, 0.0f, 0.0f)},
        DetourCase{"U-shapedCounterOnTwoFloorsWithAStep",
                   {Box({-3.0f, -0.05f, 0.0f}, {3.0f, 0.05f, 6.0f}, 0.0f, "low floor"),
                    Box({3.0f, 0.05f, 0.0f}, {3.0f, 0.05f, 6.0f}, 0.0f, "raised floor")},
                   {Box({0.0f, 0.5f, 0.0f}, {3.0f, 0.5f, 0.2f}, 0.0f, "counter front"),
                    Box({-2.8f, 0.5f, -2.0f}, {0.2f, 0.5f, 2.0f}, 0.0f, "counter left"),
                    Box({2.8f, 0.5f, -2.0f}, {0.2f, 0.5f, 2.0f}, 0.0f, "counter right")},
                   {0.0f, 0.0f, -2.0f},
                   {3.0f, 0.1f, 3.0f}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so the hyphen of
        // "U-shaped" has to go.
        std::erase(name, '-');
        return name;
    });

// A destination that isn't walkable, with the point the agent should be sent to in its place.
struct OffMeshCase {
    const char* name;
    glm::vec3 destination;
    glm::vec3 expected;  // the nearest point 0.4 m clear of obstacles and edges, within a voxel
};

void PrintTo(const OffMeshCase& c, std::ostream* out) {
    *out << c.name;
}

class NavWorldOffMeshTest : public ::testing::TestWithParam<OffMeshCase> {};

// A 2 x 2 m block in the middle of the floor; agents keep 0.4 m from it and from the floor edge.
TEST_P(NavWorldOffMeshTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
    const OffMeshCase& c = GetParam();
    NavWorld world;
    const std::vector<NavBox> obstacles = {Box({0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 1.0f}, 0.0f, "block")};
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, obstacles));
    const NavAgentId agent = world.AddAgent({-4.0f, 0.0f, -4.0f});
    ASSERT_TRUE(world.SetDestination(agent, c.destination));

    // The clamped point can be read right after SetDestination, without an update in between.
    const std::optional<glm::vec3> clamped = world.Destination(agent);
    ASSERT_TRUE(clamped.has_value());
    EXPECT_LT(glm::distance(*clamped, c.expected), 0.15f);
    // Exact equality: the query and the order must pick the very same point, so a caller can ask
    // beforehand where an agent will end up.
    EXPECT_EQ(world.NearestPoint(c.destination), clamped);
    // It walks all the way there, even where that is right beside an obstacle or the floor edge.
    EXPECT_GT(WalkTo(world, agent, *clamped, 20 * 60, 0.03f), 0)
        << "ended at " << world.Position(agent).x << ", " << world.Position(agent).z;
}

// The block reaches 1 m from the centre, so with 0.4 m of clearance the mesh starts at 1.4. From z
// = 0.6 the near side is 0.8 m away and the far side 2 m, which gives z = 1.4. The floor ends at x
// = 6, so the point past it comes back to 5.6. The last case lies 3 m below the floor and must be
// lifted straight up.
INSTANTIATE_TEST_SUITE_P(
    Points, NavWorldOffMeshTest,
    ::testing::Values(OffMeshCase{"InsideTheBlock", {0.0f, 0.0f, 0.6f}, {0.0f, 0.0f, 1.4f}},
                      OffMeshCase{"OnTopOfTheBlock", {0.6f, 1.0f, 0.0f}, {1.4f, 0.0f, 0.0f}},
                      OffMeshCase{"PastTheFloorEdge", {8.0f, 0.0f, 2.0f}, {5.6f, 0.0f, 2.0f}},
                      OffMeshCase{"BelowTheFloor", {-2.0f, -3.0f, 3.0f}, {-2.0f, 0.0f, 3.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavWorldTest, DestinationBeyondTheSearchRangeIsRefusedAndTheAgentStays) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId agent = world.AddAgent({0.0f, 0.0f, 0.0f});
    Log::Capture capture;
    // The mesh ends at about x = 5.6, more than 94 m short of this point; it is refused, not
    // clamped to the edge.
    EXPECT_FALSE(world.SetDestination(agent, {100.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(world.SetDestination(agent, {NAN, 0.0f, 0.0f}));
    EXPECT_TRUE(capture.Contains("no walkable floor near destination (100.00, 0.00, 0.00)"));
    EXPECT_TRUE(capture.Contains("not finite"));
    // A refused order must leave nothing behind, so a second of updates may not set the agent
    // moving.
    for (int i = 0; i < 60; ++i) world.Update(Frame);
    EXPECT_LT(glm::distance(world.Position(agent), glm::vec3(0.0f)), 1e-3f);
}

TEST(NavWorldTest, StoppedAgentStaysPutEvenWhenOthersPushAndResumesToItsDestination) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId walker = world.AddAgent({-4.0f, 0.0f, 0.0f});
    const glm::vec3 goal{4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(world.SetDestination(walker, goal));
    // Half a second of walking, so that the stop hits an agent in motion.
    for (int i = 0; i < 30; ++i) world.Update(Frame);

    world.SetStopped(walker, true);
    const glm::vec3 stoppedAt = world.Position(walker);
    ASSERT_GT(stoppedAt.x, -3.9f) << "it should have been walking before it stopped";
    // One agent walks past it, brushing it; two more head for the very spot where it stands.
    const NavAgentId passer = world.AddAgent({3.0f, 0.0f, 0.3f});
    ASSERT_TRUE(world.SetDestination(passer, {-5.0f, 0.0f, 0.0f}));
    // One comes from each side along z, 4 m away, and both press on the stopped agent when they
    // arrive.
    for (const glm::vec3 start : {glm::vec3(stoppedAt.x, 0.0f, 4.0f), glm::vec3(stoppedAt.x, 0.0f, -4.0f)}) {
        ASSERT_TRUE(world.SetDestination(world.AddAgent(start), stoppedAt));
    }
    for (int i = 0; i < 4 * 60; ++i) {
        world.Update(Frame);
        ASSERT_LT(glm::distance(world.Position(walker), stoppedAt), 1e-4f) << "moved on frame " << i;
        // The velocity must be exactly zero, not just small, although the others keep pushing.
        ASSERT_EQ(world.Velocity(walker), glm::vec3(0.0f));
    }
    // Shows that the passer really went by; had it got stuck further east, the checks above would
    // have proved little.
    EXPECT_LT(world.Position(passer).x, stoppedAt.x - 1.0f) << "the passer should have got by";
    EXPECT_TRUE(world.IsStopped(walker));
    ASSERT_TRUE(world.Destination(walker).has_value());
    // Stopping keeps the destination, so resuming needs no new order.
    EXPECT_LT(glm::distance(*world.Destination(walker), goal), 0.05f);

    world.SetStopped(walker, false);
    // The two agents sent to its spot are still about, so the walker has to get clear of them as
    // well.
    EXPECT_GT(WalkTo(world, walker, goal, 10 * 60), 0);
}

// Shoppers meet head-on in an aisle with room for two abreast, and a third follows close behind
// one of them: each steps aside for the others, no two ever stand inside each other, and all get
// through within twice the time the walk takes alone.
TEST(NavWorldTest, PeopleMeetingInAnAisleStepAsideAndAllGetThrough) {
    NavWorld world;
    // 12 m long; the mesh keeps 0.4 m from each side, so 2.2 m of the 3 m aisle is walkable.
    ASSERT_TRUE(world.Build(std::vector{Box({0.0f, -0.05f, 0.0f}, {6.0f, 0.05f, 1.5f}, 0.0f, "aisle")}, {}));
    struct Walker {
        NavAgentId id;
        glm::vec3 goal;
        int arrived = -1;
    };
    std::vector<Walker> walkers;
    for (const auto& [start, goal] : {std::pair{glm::vec3(-5.0f, 0, 0.1f), glm::vec3(5.0f, 0, 0)},
                                      std::pair{glm::vec3(5.0f, 0, -0.1f), glm::vec3(-5.0f, 0, 0)},
                                      std::pair{glm::vec3(-4.0f, 0, -0.2f), glm::vec3(4.0f, 0, 0.8f)}}) {
        walkers.push_back({world.AddAgent(start), goal});
        ASSERT_TRUE(world.SetDestination(walkers.back().id, goal));
    }
    float closest = 10.0f;
    // Alone, 10 m at 3.5 m/s is 3 s.
    constexpr int kFrames = 6 * 60;
    for (int frame = 1; frame <= kFrames; ++frame) {
        world.Update(Frame);
        for (size_t i = 0; i < walkers.size(); ++i) {
            const glm::vec3 at = world.Position(walkers[i].id);
            if (walkers[i].arrived < 0 && glm::distance(at, walkers[i].goal) < 0.5f)
                walkers[i].arrived = frame;
            for (size_t j = i + 1; j < walkers.size(); ++j)
                closest = std::min(closest, glm::distance(at, world.Position(walkers[j].id)));
        }
    }
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_GT(walkers[i].arrived, 0)
            << "walker " << i << " never got through; it stands at x " << world.Position(walkers[i].id).x
            << ", z " << world.Position(walkers[i].id).z;
    // Two radii is touching; the crowd lets people brush, not pass through each other.
    EXPECT_GT(closest, 0.6f);
}

TEST(NavWorldTest, DestinationGivenWhileStoppedIsTakenUpOnResume) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId agent = world.AddAgent({0.0f, 0.0f, 0.0f});
    world.SetStopped(agent, true);
    const glm::vec3 goal{0.0f, 0.0f, 4.0f};
    // Accepted while stopped: the order is stored, and the updates below must not act on it.
    ASSERT_TRUE(world.SetDestination(agent, goal));
    for (int i = 0; i < 60; ++i) world.Update(Frame);
    EXPECT_LT(glm::distance(world.Position(agent), glm::vec3(0.0f)), 1e-4f);

    world.SetStopped(agent, false);
    EXPECT_GT(WalkTo(world, agent, goal, 10 * 60), 0);
}

TEST(NavWorldTest, SpeedChangeTakesEffectOnTheNextUpdate) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId agent = world.AddAgent({-5.0f, 0.0f, 0.0f}, {.speed = 1.0f});
    ASSERT_TRUE(world.SetDestination(agent, {5.0f, 0.0f, 0.0f}));
    // Half a second lets the agent get up to its first speed, so the changes below start from a
    // steady walk.
    for (int i = 0; i < 30; ++i) world.Update(Frame);
    EXPECT_NEAR(glm::length(world.Velocity(agent)), 1.0f, 0.05f);

    // The speeds jump up, down, to zero and up again, and each must show in full in a single
    // update with no ramp. At 4 m/s that is 4 / 60 = 0.067 m. The list comes to about 0.12 m, so
    // the goal 10 m from the start is not reached and cannot slow the agent.
    for (const float speed : {4.0f, 0.5f, 0.0f, 2.5f}) {
        world.SetSpeed(agent, speed);
        const glm::vec3 before = world.Position(agent);
        world.Update(Frame);
        // The tolerance is 5 % of the step; the small constant leaves room for rounding when the
        // speed is 0.
        EXPECT_NEAR(glm::distance(world.Position(agent), before), speed * Frame,
                    0.05f * speed * Frame + 1e-5f)
            << "at speed " << speed;
        EXPECT_NEAR(glm::length(world.Velocity(agent)), speed, 0.05f * speed + 1e-5f);
        EXPECT_FLOAT_EQ(world.Speed(agent), speed);
    }

    Log::Capture capture;
    world.SetSpeed(agent, -1.0f);
    world.SetSpeed(agent, INFINITY);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    // Both refused values leave the last good speed, the 2.5 that ended the list above.
    EXPECT_FLOAT_EQ(world.Speed(agent), 2.5f);
}

// A hitch or a broken frame time must neither throw agents past their goal nor through a wall.
TEST(NavWorldTest, LongAndBrokenFrameTimesAreCutShortOrIgnored) {
    NavWorld world;
    const std::vector<NavBox> wall = {Box({0.0f, 0.5f, 0.0f}, {0.2f, 0.5f, 6.0f}, 0.0f, "wall")};
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, wall));
    const NavAgentId agent = world.AddAgent({-1.0f, 0.0f, 0.0f}, {.speed = 2.0f});
    ASSERT_TRUE(world.SetDestination(agent, {-5.0f, 0.0f, 0.0f}));
    // One good step first, so the agent is already moving when the broken times arrive and any
    // reaction to them would show.
    world.Update(Frame);
    for (const float dt : {0.0f, -1.0f, NAN, INFINITY}) {
        const glm::vec3 before = world.Position(agent);
        world.Update(dt);
        // Exact equality: zero, negative, NaN and infinite times must not move the agent by even a
        // rounding error.
        EXPECT_EQ(world.Position(agent), before) << "dt " << dt;
    }
    world.Update(1e30f);
    // The huge time is cut to 0.4 s. With the single frame before it the agent has walked 2 * (0.4
    // + 1/60) = 0.83 m and stands at about x = -1.83.
    EXPECT_NEAR(world.Position(agent).x, -1.0f - 2.0f * (0.4f + Frame), 0.1f);
    // Each 3 s step is also cut to 0.4 s: ten of them allow 8 m at 2 m/s, more than the 3.2 m
    // left, so the agent must also stop at its goal and not run past it.
    for (int i = 0; i < 10; ++i) world.Update(3.0f);
    EXPECT_LT(glm::distance(world.Position(agent), glm::vec3(-5.0f, 0.0f, 0.0f)), 0.05f);

    // The wall runs the whole floor: the far side can't be reached, only the near face.
    ASSERT_TRUE(world.SetDestination(agent, {3.0f, 0.0f, 0.0f}));
    for (int i = 0; i < 10; ++i) {
        world.Update(3.0f);
        // The wall's west face is at x = -0.2, so the agent's centre can come no nearer than about
        // -0.6. The bounds -0.5 here and -0.8 below bracket that.
        ASSERT_LT(world.Position(agent).x, -0.5f);
    }
    EXPECT_GT(world.Position(agent).x, -0.8f);
}

// A build that must fail, with a part of the message it has to log.
struct BrokenBuild {
    const char* name;
    std::vector<NavBox> floors;
    std::vector<NavBox> obstacles;
    NavBuildSettings settings;
    const char* message;
};

void PrintTo(const BrokenBuild& c, std::ostream* out) {
    *out << c.name;
}

class NavWorldBrokenBuildTest : public ::testing::TestWithParam<BrokenBuild> {};

// A failed build logs why and leaves a world whose agents stand still; nothing crashes.
TEST_P(NavWorldBrokenBuildTest, LogsTheReasonAndAgentsStandStill) {
    const BrokenBuild& c = GetParam();
    NavWorld world;
    Log::Capture capture;
    EXPECT_FALSE(world.Build(c.floors, c.obstacles, c.settings));
    // On a mismatch the last captured line is printed, with a guard for a log that stayed empty.
    EXPECT_TRUE(capture.Contains(c.message)) << (capture.Lines().empty() ? "" : capture.Lines().back().text);
    EXPECT_GE(capture.Count(LogLevel::Error), 1);
    EXPECT_FALSE(world.HasMesh());
    EXPECT_FALSE(world.NearestPoint({0.0f, 0.0f, 0.0f}).has_value());

    // Agents may be added without a mesh: the id is valid, but the agent is on no mesh until a
    // build succeeds.
    const NavAgentId agent = world.AddAgent({1.0f, 0.0f, 1.0f});
    EXPECT_TRUE(world.IsValid(agent));
    EXPECT_FALSE(world.IsOnMesh(agent));
    // The result is left unchecked, since only the lack of movement matters here.
    world.SetDestination(agent, {3.0f, 0.0f, 3.0f});
    world.SetSpeed(agent, 2.0f);
    world.Warp(agent, {2.0f, 0.0f, 2.0f});
    for (int i = 0; i < 30; ++i) world.Update(Frame);
    // Without a mesh a warp sets the position exactly as given, with nothing to snap to, and the
    // updates leave it there.
    EXPECT_EQ(world.Position(agent), glm::vec3(2.0f, 0.0f, 2.0f));
    EXPECT_EQ(world.Velocity(agent), glm::vec3(0.0f));
}

// A floor 0.6 m wide has nothing left once 0.4 m is kept clear on both sides, and neither has a 12
// m floor under a 14 m block. The oversized floor is 1000 m a side, or 10,000 cells of 0.1 m. The
// settings cases use a good floor, so the settings alone are to blame; NaN gets its own case
// because it fails every ordinary comparison.
INSTANTIATE_TEST_SUITE_P(
    Scenes, NavWorldBrokenBuildTest,
    ::testing::Values(
        BrokenBuild{"NoFloor", {}, {Box({0, 0.5f, 0}, {1, 0.5f, 1})}, {}, "no walkable floor"},
        BrokenBuild{"FloorNarrowerThanAnAgent", {Box({0, 0, 0}, {0.3f, 0.05f, 3.0f})}, {}, {}, "kept clear"},
        BrokenBuild{
            "FloorUnderAnObstacle", {ShopFloor()}, {Box({0, 0.5f, 0}, {7, 0.5f, 7})}, {}, "kept clear"},
        BrokenBuild{"OnlyABrokenFloor",
                    {Box({NAN, 0, 0}, {6, 0.05f, 6}, 0.0f, "Shop/Floor")},
                    {},
                    {},
                    "floor 'Shop/Floor' has no usable size"},
        BrokenBuild{"FloorTooLargeForTheCellSize", {Box({0, 0, 0}, {500, 0.05f, 500})}, {}, {}, "too large"},
        BrokenBuild{"NoCellSize", {ShopFloor()}, {}, {.cellSize = 0.0f}, "settings are out of range"},
        BrokenBuild{"NaNCellSize", {ShopFloor()}, {}, {.cellSize = NAN}, "settings are out of range"},
        BrokenBuild{"TinyCellSize", {ShopFloor()}, {}, {.cellSize = 1e-6f}, "settings are out of range"},
        BrokenBuild{"TileTooSmall", {ShopFloor()}, {}, {.tileCells = 2}, "settings are out of range"},
        BrokenBuild{
            "NoTileBuilds", {ShopFloor()}, {}, {.tileBuildsPerUpdate = 0}, "settings are out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavWorldTest, BrokenBoxIsLeftOutAndTheRestIsBuilt) {
    NavWorld world;
    Log::Capture capture;
    // A negative half extent makes the box unusable, but one bad obstacle must not cost the scene
    // its mesh, so Build still returns true.
    const std::vector<NavBox> obstacles = {Box({0, 0.5f, 0}, {-1, 0.5f, 1}, 0.0f, "Shop/Shelf")};
    EXPECT_TRUE(world.Build(std::vector{ShopFloor()}, obstacles));
    EXPECT_TRUE(capture.Contains("obstacle 'Shop/Shelf' has no usable size"));
    EXPECT_TRUE(world.NearestPoint({0.0f, 0.0f, 0.0f}).has_value());
}

// Scenes add their agents before the mesh is baked at load; they must walk once it exists.
TEST(NavWorldTest, AgentsAddedBeforeTheBuildJoinTheMeshWithTheirDestinations) {
    NavWorld world;
    const NavAgentId walker = world.AddAgent({-4.0f, 0.0f, -4.0f});
    const NavAgentId waiter = world.AddAgent({4.0f, 0.0f, -4.0f});
    const glm::vec3 goal{-4.0f, 0.0f, 4.0f};
    // Without a mesh there is nothing to check the goal against, yet the order is accepted and
    // kept for the build to come.
    ASSERT_TRUE(world.SetDestination(walker, goal));
    ASSERT_TRUE(world.SetDestination(waiter, {4.0f, 0.0f, 4.0f}));
    // The stop is also given before the build and has to be carried over together with the
    // destination.
    world.SetStopped(waiter, true);
    world.Update(Frame);
    // Until there is a mesh an update leaves the agent exactly where it was added.
    EXPECT_EQ(world.Position(walker), glm::vec3(-4.0f, 0.0f, -4.0f));

    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    EXPECT_GT(WalkTo(world, walker, goal, 10 * 60), 0);
    // The waiter has joined the mesh but is still stopped. The small tolerance allows for being
    // placed on the surface.
    EXPECT_LT(glm::distance(world.Position(waiter), glm::vec3(4.0f, 0.0f, -4.0f)), 1e-3f);

    // Rebuilding with a wall in the way keeps both agents and sends the walker round it.
    const std::vector<NavBox> wall = {Box({1.5f, 0.5f, 0.0f}, {4.5f, 0.5f, 0.2f}, 0.0f, "wall")};
    // The wall covers x from -3 to 6, so the only opening is at the west end. The waiter's route
    // from (4, -4) to (4, 4) now has to go all the way round there.
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, wall));
    world.SetStopped(waiter, false);
    EXPECT_GT(WalkTo(world, waiter, {4.0f, 0.0f, 4.0f}, 20 * 60), 0);
    // The walker had arrived before the rebuild and must still be at its goal, not sent off again.
    EXPECT_LT(glm::distance(world.Position(walker), goal), 0.15f);
}

TEST(NavWorldTest, WarpTeleportsAndKeepsTheDestination) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId agent = world.AddAgent({-4.0f, 0.0f, 0.0f});
    const glm::vec3 goal{4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(world.SetDestination(agent, goal));
    // One update gets the agent under way, so the warp interrupts a walk and not just a stored
    // order.
    world.Update(Frame);

    world.Warp(agent, {3.0f, 0.0f, 4.0f});
    EXPECT_LT(glm::distance(world.Position(agent), glm::vec3(3.0f, 0.0f, 4.0f)), 1e-3f);
    // Off the mesh it lands on the nearest point of it.
    world.Warp(agent, {3.0f, 0.0f, 9.0f});
    // The floor ends at z = 6, and 0.4 m of clearance puts the last walkable point at 5.6.
    EXPECT_LT(glm::distance(world.Position(agent), glm::vec3(3.0f, 0.0f, 5.6f)), 0.15f);
    // No new order is given after the two warps: the agent plans again from where it landed.
    EXPECT_GT(WalkTo(world, agent, goal, 10 * 60), 0);
}

TEST(NavWorldTest, RemovedAgentIdStaysInvalidWhenItsSlotIsReused) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId first = world.AddAgent({0.0f, 0.0f, 0.0f});
    world.RemoveAgent(first);
    const NavAgentId second = world.AddAgent({2.0f, 0.0f, 2.0f});
    // The slot is reused on purpose, so the id must hold more than the slot for the next check to
    // tell the two agents apart.
    EXPECT_EQ(second.slot, first.slot);
    EXPECT_FALSE(world.IsValid(first));
    // An id made by default refers to no agent, so it can stand for "none".
    EXPECT_FALSE(world.IsValid(NavAgentId{}));
    EXPECT_EQ(world.AgentCount(), 1);

    // Calls through the stale id leave the new agent alone.
    world.SetDestination(first, {-4.0f, 0.0f, -4.0f});
    world.SetStopped(first, true);
    world.Warp(first, {-4.0f, 0.0f, -4.0f});
    // Removing through the stale id is the most harmful of these calls: if it matched by slot
    // alone, it would delete the second agent.
    world.RemoveAgent(first);
    EXPECT_TRUE(world.IsValid(second));
    EXPECT_FALSE(world.Destination(second).has_value());
    EXPECT_FALSE(world.IsStopped(second));
    EXPECT_LT(glm::distance(world.Position(second), glm::vec3(2.0f, 0.0f, 2.0f)), 1e-3f);
}

TEST(NavWorldTest, CrowdFullIsLoggedAndTheExtraAgentStandsStill) {
    NavWorld world;
    // Room for a single agent, so the second one already finds the crowd full.
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, {.maxAgents = 1}));
    const NavAgentId first = world.AddAgent({0.0f, 0.0f, 0.0f});
    Log::Capture capture;
    const NavAgentId extra = world.AddAgent({2.0f, 0.0f, 2.0f});
    EXPECT_TRUE(capture.Contains("crowd is full"));
    EXPECT_TRUE(world.IsOnMesh(first));
    EXPECT_FALSE(world.IsOnMesh(extra));
    // The extra agent can be given orders like any other; they just have no effect while it has no
    // place in the crowd.
    world.SetDestination(extra, {4.0f, 0.0f, 4.0f});
    for (int i = 0; i < 30; ++i) world.Update(Frame);
    EXPECT_EQ(world.Position(extra), glm::vec3(2.0f, 0.0f, 2.0f));
}

// A wall across the floor: the planned path bends round its end, never crosses it, and asking
// for it moves no agent.
TEST(NavWorldTest, FindPathPlansRoundAWallWithoutMovingAnyone) {
    NavWorld world;
    // The wall covers x from -6 to 4, which leaves 2 m open at the east end only.
    const NavBox wall = Box({-1.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.2f}, 0.0f, "wall");
    ASSERT_TRUE(world.Build(std::vector<NavBox>{ShopFloor()}, std::vector<NavBox>{wall}));
    const NavAgentId bystander = world.AddAgent({3.0f, 0.0f, 3.0f});
    const glm::vec3 before = world.Position(bystander);

    std::vector<glm::vec3> corners;
    ASSERT_TRUE(world.FindPath({-2.0f, 0.0f, -3.0f}, {-2.0f, 0.0f, 3.0f}, corners));
    // A route round the wall needs at least the start, one bend and the end.
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
    EXPECT_LT(glm::distance(corners.front(), glm::vec3(-2.0f, 0.0f, -3.0f)), 0.1f);
    EXPECT_LT(glm::distance(corners.back(), glm::vec3(-2.0f, 0.0f, 3.0f)), 0.1f);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        // Each leg is sampled at 21 points. A straight 6 m path would be sampled every 0.3 m,
        // closer than the wall's 0.4 m thickness, so a crossing can't slip between two samples.
        for (int k = 0; k <= 20; ++k) {
            const glm::vec3 p = glm::mix(corners[i], corners[i + 1], static_cast<float>(k) / 20.0f);
            ASSERT_FALSE(InsideFootprint(wall, p)) << "the path crosses the wall at " << p.x << ", " << p.z;
        }
    }
    // The first bend has to clear the wall's end at x = 4 by the agent radius, so it is expected
    // near 4.4.
    EXPECT_GT(corners[1].x, 4.0f) << "the way round is past the wall's open end";
    EXPECT_EQ(world.Position(bystander), before);
    // The query must not leave a destination on an agent either.
    EXPECT_FALSE(world.Destination(bystander).has_value());
}

TEST(NavWorldTest, FindPathWithoutAMeshOrFarFromItFindsNothing) {
    NavWorld world;
    // Starts with a leftover point, so the check below shows that a failed search empties the list
    // and a caller can't take old corners for a path.
    std::vector<glm::vec3> corners{glm::vec3(1.0f)};
    EXPECT_FALSE(world.FindPath({0, 0, 0}, {1, 0, 1}, corners));
    EXPECT_TRUE(corners.empty());
    ASSERT_TRUE(world.Build(std::vector<NavBox>{ShopFloor()}, {}));
    EXPECT_FALSE(world.FindPath({0, 0, 0}, {100, 0, 100}, corners));
    EXPECT_TRUE(corners.empty());
    // The same list is used again after two failures and must hold the new path alone.
    EXPECT_TRUE(world.FindPath({0, 0, 0}, {1, 0, 1}, corners));
    EXPECT_EQ(corners.size(), 2u) << "open floor: straight there";
}

// A scene whose floor is far away, huge, thinner than one cell or not a number must never crash,
// allocate without bound or hang the bake: the floor is refused with an error naming it, in
// float, before any size becomes a count of cells, and the other floors are baked as usual.
struct BadFloor {
    const char* name;
    std::vector<NavBox> floors;
    const char* message;
    bool baked;  // whether the floors left make a mesh
};

void PrintTo(const BadFloor& c, std::ostream* out) {
    *out << c.name;
}

class NavWorldBadFloorTest : public ::testing::TestWithParam<BadFloor> {};

TEST_P(NavWorldBadFloorTest, IsRefusedByNameAndTheBakeGoesOnWithoutIt) {
    const BadFloor& c = GetParam();
    NavWorld world;
    Log::Capture capture;
    // The crate is there in every case, so a refused floor is also tried alongside a good
    // obstacle. Build must report success exactly when a usable floor is left.
    EXPECT_EQ(world.Build(c.floors, std::vector{Box({0, 0.5f, 0}, {1, 0.5f, 1}, 0, "Shop/Crate")}), c.baked);
    EXPECT_TRUE(capture.Contains(c.message)) << (capture.Lines().empty() ? "" : capture.Lines().front().text);
    EXPECT_GE(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(world.HasMesh(), c.baked);
    // Limits the grid to 1024 tiles, so a huge or distant floor can't blow it up before or after
    // it is refused.
    EXPECT_LE(world.MeshStats().tiles, 32 * 32);
    // On the pavement, which every case that bakes keeps.
    const NavAgentId agent = world.AddAgent({2.0f, 0.0f, -9.5f});
    // Unchecked, because the cases that don't bake have no mesh to walk on.
    world.SetDestination(agent, {-2.0f, 0.0f, -9.5f});
    for (int i = 0; i < 10; ++i) world.Update(Frame);
    EXPECT_EQ(world.IsOnMesh(agent), c.baked);
}

// The shop's floor, 18 x 20 m with its top at y = 0, as the scene names it.
NavBox Floor(glm::vec3 centre, glm::vec3 halfExtents = {9.0f, 0.5f, 10.0f}, float yaw = 0.0f) {
    // The yaw is passed on as it is, in radians, where Box takes degrees; the only turn given
    // below is NaN.
    return NavBox{centre, halfExtents, yaw, "Shop/Floor"};
}
// Its top is at y = -0.02 and it covers z from -12 to -7, so it holds both ends of the walk above
// and remains when the shop's floor is dropped.
const NavBox kPavement = Box({0.0f, -0.52f, -9.5f}, {7.0f, 0.5f, 2.5f}, 0.0f, "Shop/Pavement");

// Cases with the pavement must still bake; those with only refused floors must not. A floor 300 m
// in half extent is 600 m long, or 6000 cells of 0.1 m, and one of 0.02 m is 0.04 m wide, less
// than a single cell. In the last two cases each floor is fine alone, but together they span 100
// km of ground or 50 km of height, so the pair is refused and both names are logged.
INSTANTIATE_TEST_SUITE_P(
    Floors, NavWorldBadFloorTest,
    ::testing::Values(
        BadFloor{
            "FarAway", {Floor({1e9f, -0.5f, 3.0f}), kPavement}, "floor 'Shop/Floor' lies too far out", true},
        BadFloor{"FarAwayAlone", {Floor({1e9f, -0.5f, 3.0f})}, "floor 'Shop/Floor' lies too far out", false},
        BadFloor{"FarAwayDownwards",
                 {Floor({0.0f, -1e9f, 3.0f}), kPavement},
                 "floor 'Shop/Floor' lies too far",
                 true},
        BadFloor{"JustBeyondTheLimit", {Floor({1.5e5f, -0.5f, 3.0f}), kPavement}, "too far out", true},
        BadFloor{"Huge", {Floor({0.0f, -0.5f, 3.0f}, {1e9f, 0.5f, 1e9f}), kPavement}, "is too large", true},
        BadFloor{"LargerThanTheGrid",
                 {Floor({0.0f, -0.5f, 3.0f}, {300.0f, 0.5f, 10.0f}), kPavement},
                 "floor 'Shop/Floor' is 600 x 20 m, too large for a 0.10 m cell",
                 true},
        BadFloor{"ThinAlongX",
                 {Floor({0.0f, -0.5f, 3.0f}, {0.02f, 0.5f, 10.0f}), kPavement},
                 "floor 'Shop/Floor' is 0.040 x 20.000 m, thinner than one 0.10 m navmesh cell",
                 true},
        BadFloor{"ThinAlongZ", {Floor({0.0f, -0.5f, 3.0f}, {9.0f, 0.5f, 1e-7f})}, "thinner than one", false},
        BadFloor{
            "NoWidth", {Floor({0.0f, -0.5f, 3.0f}, {0.0f, 0.5f, 10.0f}), kPavement}, "no usable size", true},
        BadFloor{
            "NaNPosition", {Floor({NAN, -0.5f, 3.0f}), kPavement}, "floor 'Shop/Floor' has no usable", true},
        BadFloor{
            "NaNSize", {Floor({0.0f, -0.5f, 3.0f}, {9.0f, NAN, 10.0f}), kPavement}, "no usable size", true},
        BadFloor{
            "NaNTurn", {Floor({0.0f, -0.5f, 3.0f}, {9.0f, 0.5f, 10.0f}, NAN), kPavement}, "no usable", true},
        BadFloor{"InfinitePosition", {Floor({0.0f, INFINITY, 3.0f}), kPavement}, "no usable size", true},
        BadFloor{"FarApart",
                 {Box({-5e4f, -0.05f, 0}, {6, 0.05f, 6}, 0, "Shop/West"),
                  Box({5e4f, -0.05f, 0}, {6, 0.05f, 6}, 0, "Shop/East")},
                 "from floor 'Shop/West' to floor 'Shop/East', too large",
                 false},
        BadFloor{"FarApartInHeight",
                 {Box({0, -0.05f, 0}, {6, 0.05f, 6}, 0, "Shop/Ground"),
                  Box({0, 5e4f, 0}, {6, 0.05f, 6}, 0, "Shop/Roof")},
                 "lie 50000 m apart in height, from floor 'Shop/Ground' to floor 'Shop/Roof'",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 12 x 12 m floor in tiles of 1.6 m (8 x 8 of them), so that one obstacle touches a few.
const NavBuildSettings kSmallTiles{.tileCells = 16};

float DistanceToMesh(const NavWorld& world, glm::vec3 p) {
    const std::optional<glm::vec3> nearest = world.NearestPoint(p);
    // An infinite distance stands for "no mesh within reach", which fails every check that a point
    // is walkable.
    return nearest ? glm::distance(*nearest, p) : INFINITY;
}

TEST(NavWorldObstacleTest, ComingAndGoingRebuildsOnlyTheTilesUnderIt) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, kSmallTiles));
    // The counter is read straight after the build, so the differences below count only what the
    // obstacle causes.
    const NavMeshStats baked = world.MeshStats();
    EXPECT_EQ(baked.tiles, 64);
    EXPECT_EQ(baked.tileBuilds, 64);
    const glm::vec3 inside{2.0f, 0.0f, 2.0f};
    EXPECT_LT(DistanceToMesh(world, inside), 0.01f);

    const NavObstacleId crate = world.AddObstacle(Box({2.0f, 0.5f, 2.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, "crate"));
    // The id is valid and the obstacle counted at once, although the mesh doesn't show it yet.
    ASSERT_TRUE(world.IsValid(crate));
    EXPECT_EQ(world.ObstacleCount(), 1);
    // Nothing changes until the tiles are rebuilt.
    EXPECT_GT(world.MeshStats().pendingTiles, 0);
    EXPECT_LT(DistanceToMesh(world, inside), 0.01f);
    // Rebuilds whatever is pending in one go, whatever the budget for a single update is.
    world.FlushChanges();
    const NavMeshStats carved = world.MeshStats();
    EXPECT_EQ(carved.pendingTiles, 0);
    EXPECT_GE(carved.tileBuilds - baked.tileBuilds, 1);
    // Lying at 1.1 to 2.9 along both axes, the grown crate crosses the tile border at 2.0 (-6 + 5
    // * 1.6) and no other, which gives 2 x 2 tiles.
    EXPECT_LE(carved.tileBuilds - baked.tileBuilds, 4) << "the crate grown by the agent radius is 1.8 m wide";
    // Grown by the agent radius: the nearest walkable point is 0.9 m from the crate's centre.
    EXPECT_NEAR(DistanceToMesh(world, inside), 0.9f, 0.1f);

    world.RemoveObstacle(crate);
    EXPECT_FALSE(world.IsValid(crate));
    EXPECT_EQ(world.ObstacleCount(), 0);
    // An ordinary update is enough here: at most 4 tiles are pending and the default budget is 8.
    world.Update(Frame);
    EXPECT_LE(world.MeshStats().tileBuilds - carved.tileBuilds, 4);
    EXPECT_LT(DistanceToMesh(world, inside), 0.01f);
}

// dtMarkBoxArea turns its boxes its own way; it must be the way the scene turns objects.
TEST(NavWorldObstacleTest, TurnedObstacleBlocksItsOwnFootprint) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()},
                            std::vector{Box({0, 0.5f, 0}, {2.0f, 0.5f, 0.2f}, 30.0f, "bench")}));
    // Built with the same rotation the scene uses, so the points below follow the bench only if
    // the carved box turns the same way.
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    for (const float along : {-1.8f, -1.0f, 0.0f, 1.0f, 1.8f}) {
        // On the bench's centre line the nearest walkable point is 0.2 + 0.4 = 0.6 m away, well
        // over 0.35. Were the box turned by -30 degrees, the point at 1.8 would lie 1.8 * sin(60)
        // = 1.56 m from its axis, on open floor, and the check would fail.
        EXPECT_GT(DistanceToMesh(world, turn * glm::vec3(along, 0.0f, 0.0f)), 0.35f) << along;
        // Mirrored across the x axis the points lie well clear of the bench.
        const glm::vec3 clear = turn * glm::vec3(along, 0.0f, 1.2f);
        // At 1.2 m from the centre line the point is 0.6 m beyond the cleared strip, so it must be
        // on the mesh itself.
        EXPECT_LT(DistanceToMesh(world, clear), 0.01f) << along;
    }
}

// A station shown in the way of a walking agent: it re-plans and walks round.
TEST(NavWorldObstacleTest, AgentWalkingIntoANewObstacleRePlansAroundIt) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, kSmallTiles));
    const NavAgentId agent = world.AddAgent({-4.0f, 0.0f, 0.0f});
    const glm::vec3 goal{4.0f, 0.0f, 0.0f};
    ASSERT_TRUE(world.SetDestination(agent, goal));
    for (int i = 0; i < 20; ++i) world.Update(Frame);
    // The agent must still be short of the wall that is about to appear at x = 1, or there would
    // be nothing to go round.
    ASSERT_LT(world.Position(agent).x, 0.0f);

    const NavBox wall = Box({1.0f, 0.5f, 0.0f}, {0.2f, 0.5f, 3.0f}, 0.0f, "wall");
    // No new order follows: the agent keeps its destination and has to find the detour by itself.
    world.AddObstacle(wall);
    std::vector<glm::vec3> track;
    EXPECT_GT(WalkTo(world, agent, goal, 20 * 60, 0.15f, &track), 0)
        << "ended at " << world.Position(agent).x << ", " << world.Position(agent).z;
    // The track starts with the first update after the wall was added, so it also covers frames
    // spent on rebuilding tiles.
    for (const glm::vec3& p : track) ASSERT_FALSE(InsideFootprint(wall, p)) << p.x << ", " << p.z;
    float furthest = 0.0f;
    for (const glm::vec3& p : track) furthest = std::max(furthest, std::abs(p.z));
    // The wall ends at z = 3 and z = -3, so the size of z is compared and either way round will
    // do.
    EXPECT_GT(furthest, 3.0f) << "it should have gone round an end of the wall";
}

// A station shown right where an agent stands puts the agent beside it, still able to walk. The
// crowd finds a lost agent again only within a radius or two; this one stands further in.
TEST(NavWorldObstacleTest, AgentUnderANewObstacleIsPutBesideIt) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, kSmallTiles));
    const NavAgentId agent = world.AddAgent({0.2f, 0.0f, 0.1f});
    const NavAgentId stopped = world.AddAgent({-0.3f, 0.0f, -0.2f});
    // A stopped agent must be moved out as well, although nothing else may push it.
    world.SetStopped(stopped, true);
    world.Update(Frame);
    const NavBox stage = Box({0.0f, 0.5f, 0.0f}, {2.5f, 0.5f, 2.5f}, 0.0f, "stage");
    world.AddObstacle(stage);
    // 25 tiles, 8 an update.
    for (int i = 0; i < 4; ++i) world.Update(Frame);
    ASSERT_EQ(world.MeshStats().pendingTiles, 0);
    for (const NavAgentId id : {agent, stopped}) {
        EXPECT_TRUE(world.IsOnMesh(id));
        const glm::vec3 p = world.Position(id);
        // For a square centred on the origin the larger of |x| and |z| tells how far out a point
        // is. The mesh starts at 2.5 + 0.4 = 2.9, and 2.8 leaves one cell of slack.
        EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), 2.8f) << p.x << ", " << p.z;
    }
    // The stopped agent must also stay outside, not be drawn back to the spot where it was
    // stopped.
    for (int i = 0; i < 60; ++i) {
        world.Update(Frame);
        ASSERT_FALSE(InsideFootprint(stage, world.Position(stopped)));
    }
    const glm::vec3 goal{-4.0f, 0.0f, 4.0f};
    ASSERT_TRUE(world.SetDestination(agent, goal));
    EXPECT_GT(WalkTo(world, agent, goal, 10 * 60), 0);
}

// A destination that an obstacle covers moves to the nearest point left, and is reached.
TEST(NavWorldObstacleTest, DestinationUnderANewObstacleMovesBesideIt) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    const NavAgentId agent = world.AddAgent({-4.0f, 0.0f, 0.0f});
    // Valid when given; the till placed over it next is what makes it unreachable.
    ASSERT_TRUE(world.SetDestination(agent, {3.0f, 0.0f, 0.0f}));
    world.Update(Frame);
    world.AddObstacle(Box({3.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 1.0f}, 0.0f, "till"));
    world.Update(Frame);
    ASSERT_TRUE(world.Destination(agent).has_value());
    // The till's west face is at x = 2, and 0.4 m of clearance gives 1.6, on the side the agent
    // comes from.
    EXPECT_NEAR(world.Destination(agent)->x, 1.6f, 0.15f);
    // The walk aims at the moved destination, read back from the world, and not at the covered
    // one.
    EXPECT_GT(WalkTo(world, agent, *world.Destination(agent), 10 * 60, 0.05f), 0);
}

// A change touching many tiles spreads over frames, a fixed number of tiles a frame, so a run
// stays the same from one machine to the next.
TEST(NavWorldObstacleTest, TilesAreRebuiltAtMostTheBudgetAnUpdate) {
    NavWorld world;
    NavBuildSettings settings = kSmallTiles;
    // A budget of 2 is small enough to make the change last for many updates.
    settings.tileBuildsPerUpdate = 2;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, settings));
    world.AddObstacle(Box({0.0f, 0.5f, 0.0f}, {3.0f, 0.5f, 3.0f}, 0.0f, "stage"));
    int pending = world.MeshStats().pendingTiles;
    // Makes sure there is enough work to spread; with only a few tiles the loop below would show
    // little.
    ASSERT_GE(pending, 16);
    while (pending > 0) {
        world.Update(Frame);
        const int left = world.MeshStats().pendingTiles;
        // Each update must do exactly the budget, neither more nor less, and the last one may have
        // a single tile left. From 25 pending tiles the count would go 25, 23 and so on down to 1
        // and 0.
        ASSERT_EQ(left, std::max(pending - 2, 0));
        pending = left;
    }
    // Only the finished mesh is checked: the nearest point is then about 3 + 0.4 = 3.4 m from the
    // centre.
    EXPECT_GT(DistanceToMesh(world, {0.0f, 0.0f, 0.0f}), 3.0f);
}

TEST(NavWorldObstacleTest, ObstacleOffTheFloorTouchesNoTileAndAHugeOneCoversAll) {
    NavWorld world;
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}, kSmallTiles));
    const int builds = world.MeshStats().tileBuilds;
    // A position 50 km out is still accepted; the obstacle simply overlaps no tile, so nothing is
    // queued.
    world.AddObstacle(Box({5e4f, 0.5f, -5e4f}, {1.0f, 0.5f, 1.0f}, 0.0f, "far"));
    EXPECT_EQ(world.MeshStats().pendingTiles, 0);

    Log::Capture capture;
    // Refused boxes give back an invalid id, so a caller can tell them from an obstacle that is
    // merely off the floor.
    EXPECT_FALSE(world.IsValid(world.AddObstacle(Box({1e9f, 0.5f, 0.0f}, {1, 0.5f, 1}, 0.0f, "Shop/Lost"))));
    EXPECT_FALSE(world.IsValid(world.AddObstacle(Box({0, 0.5f, 0}, {1, 0.5f, NAN}, 0.0f, "Shop/Broken"))));
    EXPECT_TRUE(capture.Contains("obstacle 'Shop/Lost' lies too far out"));
    EXPECT_TRUE(capture.Contains("obstacle 'Shop/Broken' has no usable size"));
    EXPECT_EQ(world.MeshStats().tileBuilds, builds);

    // Turned by 45 degrees its corners lie about 127 km out, yet only the 64 tiles that exist may
    // be queued.
    const NavObstacleId tent = world.AddObstacle(Box({0, 0.5f, 0}, {9e4f, 0.5f, 9e4f}, 45.0f, "tent"));
    EXPECT_EQ(world.MeshStats().pendingTiles, 64);
    world.FlushChanges();
    // With everything covered no polygon is left, but the world must still be able to bring the
    // floor back once the tent is removed.
    EXPECT_EQ(world.MeshStats().polygons, 0);
    world.RemoveObstacle(tent);
    world.FlushChanges();
    EXPECT_GT(world.MeshStats().polygons, 0);
}

TEST(NavWorldObstacleTest, IdsGoStaleOnRemovalAndOnTheNextBuild) {
    NavWorld world;
    std::vector<NavObstacleId> ids;
    const std::vector<NavBox> boxes = {Box({2, 0.5f, 2}, {0.5f, 0.5f, 0.5f}),
                                       Box({0, 0.5f, 0}, {-1, 0.5f, 1})};
    // The optional list receives one id for each box, in the order of the boxes, so a caller can
    // match them by index.
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, boxes, {}, &ids));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(world.IsValid(ids[0]));
    EXPECT_FALSE(world.IsValid(ids[1])) << "a refused box has no obstacle";
    // The refused box doesn't count, so this can be lower than the number of boxes passed in.
    EXPECT_EQ(world.ObstacleCount(), 1);

    world.RemoveObstacle(ids[0]);
    const NavObstacleId reused = world.AddObstacle(boxes[0]);
    EXPECT_EQ(reused.slot, ids[0].slot);
    EXPECT_FALSE(world.IsValid(ids[0]));
    // Removing through the old id must not touch the obstacle that now holds its slot.
    world.RemoveObstacle(ids[0]);
    EXPECT_TRUE(world.IsValid(reused));

    // A build replaces the obstacles with the ones it is given, so those added since the last
    // build go too and their ids turn invalid.
    ASSERT_TRUE(world.Build(std::vector{ShopFloor()}, {}));
    EXPECT_FALSE(world.IsValid(reused));
    EXPECT_EQ(world.ObstacleCount(), 0);
    // The mesh agrees with the count: the spot the box had blocked is walkable again.
    EXPECT_LT(DistanceToMesh(world, {2.0f, 0.0f, 2.0f}), 0.01f);
}

// A world baked again, with other obstacles (its floors' layers are taken over), with other
// floors or with other settings (they are not), plans every walk as a world baked for that alone.
TEST(NavWorldRebakeTest, PlansAsAWorldBakedAfresh) {
    // One step of the sequence; each is baked over whatever the steps before it left in the shared
    // world.
    struct Bake {
        const char* name;
        std::vector<NavBox> floors;
        std::vector<NavBox> obstacles;
        NavBuildSettings settings;
    };
    // This wall covers x from -6 to 4 and leaves its opening in the east; the next covers -4 to 6
    // and leaves it in the west, so swapping them flips the route.
    const NavBox wallLeft = Box({-1.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.2f}, 0.0f, "wall");
    const NavBox wallRight = Box({1.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.2f}, 0.0f, "wall");
    // The order matters, because each entry tests the change from the one before it: obstacles
    // alone, then the floors, then the floor's turn, then the agent radius with the same boxes.
    // The split floor runs from x = -6 to -0.25 and from 0.25 to 6, so its outer bounds match the
    // whole floor and can't be used to tell the two apart. The first entry comes back at the end,
    // after everything else has changed.
    const std::vector<Bake> bakes = {
        {"LeftWall", {ShopFloor()}, {wallLeft}, {}},
        {"RightWall", {ShopFloor()}, {wallRight}, {}},
        {"NoWall", {ShopFloor()}, {}, {}},
        // The same bounds as the whole floor, with a gap across the middle.
        {"GapInTheFloor",
         {Box({-3.125f, -0.05f, 0.0f}, {2.875f, 0.05f, 6.0f}),
          Box({3.125f, -0.05f, 0.0f}, {2.875f, 0.05f, 6.0f})},
         {},
         {}},
        {"TurnedFloor", {ShopFloor(20.0f)}, {wallRight}, {}},
        {"WiderClearance", {ShopFloor(20.0f)}, {wallRight}, {.agentRadius = 0.7f}},
        {"LeftWallAgain", {ShopFloor()}, {wallLeft}, {}},
    };
    const glm::vec3 from(-0.5f, 0.0f, -3.0f), to(0.5f, 0.0f, 3.0f);
    // Declared outside the loop so that it is baked again and again, while the world it is
    // compared with is new for each entry.
    NavWorld world;
    std::vector<glm::vec3> previous;
    for (const Bake& bake : bakes) {
        SCOPED_TRACE(bake.name);
        NavWorld fresh;
        std::vector<glm::vec3> expected, corners;
        ASSERT_TRUE(fresh.Build(bake.floors, bake.obstacles, bake.settings));
        ASSERT_TRUE(fresh.FindPath(from, to, expected));
        EXPECT_NE(expected, previous) << "each bake changes the walk, so a stale mesh shows";
        previous = expected;
        ASSERT_TRUE(world.Build(bake.floors, bake.obstacles, bake.settings));
        ASSERT_TRUE(world.FindPath(from, to, corners));
        // Corners are compared exactly, which works because the same input must give the same
        // mesh, whether or not earlier work was reused.
        EXPECT_EQ(corners, expected);
        // Also compares the size of the whole mesh, as a difference away from this one route would
        // not show in the corners.
        EXPECT_EQ(world.MeshStats().polygons, fresh.MeshStats().polygons);
    }
}

// What a bake says about the floors it says again on the next bake of the same floors.
TEST(NavWorldRebakeTest, WarningsOfTheFloorsComeAgain) {
    std::vector<NavBox> floors;
    // Six floors stacked 2.5 m apart, the highest 12.5 m above the lowest: enough to bring a
    // warning, not a refusal.
    for (int i = 0; i < 6; ++i)
        floors.push_back(Box({0.0f, -0.05f + 2.5f * static_cast<float>(i), 0.0f}, {6.0f, 0.05f, 6.0f}));
    NavWorld world;
    for (int bake = 0; bake < 2; ++bake) {
        // A new capture for each bake, so the second one must log the warning itself and can't
        // pass on the first one's line.
        Log::Capture capture;
        EXPECT_TRUE(world.Build(floors, {}));
        EXPECT_TRUE(capture.Contains("floors lie")) << "bake " << bake;
    }
}

}  // namespace
}  // namespace engine
