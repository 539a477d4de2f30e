/*
 * Places an object under a moved, turned and scaled parent and checks the world-space box that its
 * NavSurface reports. Each case gives the two poses together with the expected centre, half
 * extents and yaw, and one parameterised test builds the pair in a new scene and compares.
 */
#include "engine/nav/nav_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <ostream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// The first six members after the name are input and the last three are the expected box. Half
// extents are half the world scale, because the box starts as a unit cube.
struct BoxCase {
    const char* name;
    glm::vec3 parentPosition;
    float parentYaw;  // degrees
    glm::vec3 parentScale;
    glm::vec3 position;  // local
    glm::vec3 euler;     // local, degrees
    glm::vec3 scale;     // local
    glm::vec3 centre;
    glm::vec3 halfExtents;
    float yaw;  // degrees
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class NavSurfaceBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NavSurfaceBoxTest, BoxIsTheObjectsWorldPoseAndSize) {
    const BoxCase& c = GetParam();
    Scene scene;
    GameObject& parent = scene.CreateObject("Shop");
    parent.transform().SetPosition(c.parentPosition);
    parent.transform().SetEulerAngles({0.0f, c.parentYaw, 0.0f});
    parent.transform().SetLocalScale(c.parentScale);
    GameObject& o = scene.CreateObject("Table", &parent.transform());
    o.transform().SetLocalPosition(c.position);
    o.transform().SetLocalEulerAngles(c.euler);
    o.transform().SetLocalScale(c.scale);
    const NavBox box = o.AddComponent<NavSurface>().Box();

    EXPECT_LT(glm::distance(box.centre, c.centre), 1e-4f);
    EXPECT_LT(glm::distance(box.halfExtents, c.halfExtents), 1e-4f);
    // Angles that differ by whole turns are the same heading, so the difference is wrapped to
    // within half a turn: 135 and -225 degrees differ by 360, which becomes 0.
    const float turn = std::remainder(box.yaw - glm::radians(c.yaw), glm::two_pi<float>());
    EXPECT_NEAR(turn, 0.0f, 1e-4f) << "yaw " << glm::degrees(box.yaw);
    EXPECT_EQ(box.name, "Shop/Table");
}

// In the turned parent, (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees to (0, 0, -2) and moves
// to (10, 0, -2), while the yaws add up to 135. A mirrored scale of -2 must still give a positive
// half extent of 1, and a pitch of 90 must leave the heading of 60 as the yaw.
INSTANTIATE_TEST_SUITE_P(
    Poses, NavSurfaceBoxTest,
    ::testing::Values(
        BoxCase{"Plain",
                {0, 0, 0},
                0,
                {1, 1, 1},
                {2, 0.4f, 3},
                {0, 0, 0},
                {1, 0.8f, 2},
                {2, 0.4f, 3},
                {0.5f, 0.4f, 1},
                0},
        BoxCase{
            "Turned", {0, 0, 0}, 0, {1, 1, 1}, {0, 0, 0}, {0, 30, 0}, {2, 1, 4}, {0, 0, 0}, {1, 0.5f, 2}, 30},
        BoxCase{"MirroredScale",
                {0, 0, 0},
                0,
                {1, 1, 1},
                {0, 0, 0},
                {0, 0, 0},
                {-2, 1, 4},
                {0, 0, 0},
                {1, 0.5f, 2},
                0},
        BoxCase{"InATurnedScaledParent",
                {10, 0, 0},
                90,
                {2, 2, 2},
                {1, 0, 0},
                {0, 45, 0},
                {1, 1, 1},
                {10, 0, -2},
                {1, 1, 1},
                135},
        BoxCase{"TippedOnItsBack",
                {0, 0, 0},
                0,
                {1, 1, 1},
                {0, 0, 0},
                {90, 60, 0},
                {1, 1, 1},
                {0, 0, 0},
                {0.5f, 0.5f, 0.5f},
                60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
