/*
 * Walks agents through a small test shop with a wall and checks the object's position and rotation
 * as frames run. Each test builds its own NavShop, gives an agent a destination, and advances the
 * scene by a fixed number of frames or until the walker is near a target, where a positive result
 * counts as arrival. Between those steps the tests stop, disable, move or re-speed the agent, and
 * expect it to keep its destination and go on from where the object now is.
 */
#include "engine/nav/nav_agent.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/engine_types.h"
#include "engine/nav/nav_test_scene.h"

namespace engine {
namespace {

using test::kFrame;
using test::NavShop;

TEST(NavAgentTest, WalksAroundTheWallFacingWhereItGoesAndTurningAtItsRate) {
    NavShop shop;
    ASSERT_TRUE(shop.agent->IsOnMesh());
    ASSERT_TRUE(shop.agent->SetDestination(shop.behindWall));
    const NavSurface& wall = *shop.wall->GetComponent<NavSurface>();
    // Largest turn allowed between two frames, in degrees, with 0.01 of slack for rounding.
    const float maxTurn = shop.agent->angularSpeed * kFrame + 0.01f;

    glm::quat lastRotation = shop.walker->transform().Rotation();
    int alignedFrames = 0;
    const int frames = shop.WalkUntilNear(shop.behindWall, 20 * 60, 0.15f, [&] {
        const Transform& t = shop.walker->transform();
        // An ASSERT inside a lambda returns from the lambda alone, so the walk goes on and later
        // frames are still checked.
        ASSERT_FALSE(test::InsideFootprint(wall, t.Position())) << "through the wall at " << t.Position().x;
        ASSERT_LE(AngleDegrees(lastRotation, t.Rotation()), maxTurn);
        lastRotation = t.Rotation();
        const glm::vec3 v = shop.agent->Velocity();
        // A slow agent gives no reliable direction, and a zero vector cannot be normalised. A dot
        // product above 0.97 means within about 14 degrees.
        if (glm::length(v) > 1.0f) {
            alignedFrames += glm::dot(t.Forward(), glm::normalize(glm::vec3(v.x, 0.0f, v.z))) > 0.97f;
        }
    });
    ASSERT_GT(frames, 0) << "ended at " << shop.WalkerPosition().x << ", " << shop.WalkerPosition().z;
    // Most of the way it looks where it walks; it only lags through the turns.
    EXPECT_GT(alignedFrames, frames / 2);
    EXPECT_NEAR(shop.WalkerPosition().y, 0.0f, 1e-3f);
}

TEST(NavAgentTest, StoppedAgentStandsAndResumesToTheSameDestination) {
    NavShop shop;
    shop.agent->SetDestination(shop.behindWall);
    EngineLoop::RunFrames(shop.scene, 30);
    shop.agent->SetStopped(true);
    const glm::vec3 stoppedAt = shop.WalkerPosition();
    EngineLoop::RunFrames(shop.scene, 60);
    EXPECT_LT(glm::distance(shop.WalkerPosition(), stoppedAt), 1e-4f);
    EXPECT_EQ(shop.agent->Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(shop.agent->IsStopped());

    // No new destination is given, so the agent must have kept the old one while stopped.
    shop.agent->SetStopped(false);
    EXPECT_GT(shop.WalkUntilNear(shop.behindWall, 20 * 60), 0);
}

// Seated customers: the agent is switched off, the game moves the object, and the agent walks on
// from wherever the object is when it is switched back on.
TEST(NavAgentTest, DisabledAgentLeavesTheObjectAloneAndRejoinsWhereTheObjectIs) {
    NavShop shop;
    shop.agent->SetDestination(shop.behindWall);
    EngineLoop::RunFrames(shop.scene, 30);
    shop.agent->SetEnabled(false);
    const glm::vec3 disabledAt = shop.WalkerPosition();
    EngineLoop::RunFrames(shop.scene, 30);
    EXPECT_EQ(shop.WalkerPosition(), disabledAt);

    const glm::vec3 seat{4.0f, 0.45f, -3.0f};
    // On the tenth step the mix factor is exactly 1, so the object ends on the seat itself. The
    // exact comparison below then holds only if the disabled agent writes nothing to the
    // transform.
    for (int i = 1; i <= 10; ++i) {
        shop.walker->transform().SetPosition(glm::mix(disabledAt, seat, i / 10.0f));
        EngineLoop::RunFrames(shop.scene, 1);
    }
    EXPECT_EQ(shop.WalkerPosition(), seat);
    EXPECT_FALSE(shop.agent->IsOnMesh());

    shop.agent->SetEnabled(true);
    // Checked before a frame runs: enabling has to put the agent back on the mesh and bring the
    // object down from 0.45 to the floor by itself.
    EXPECT_TRUE(shop.agent->IsOnMesh());
    EXPECT_LT(glm::distance(shop.WalkerPosition(), glm::vec3(4.0f, 0.0f, -3.0f)), 1e-3f)
        << "stood up on the floor";
    // One frame may carry it no further than one step at its speed, so it walks on from the seat
    // instead of jumping elsewhere.
    EngineLoop::RunFrames(shop.scene, 1);
    EXPECT_LT(glm::distance(shop.WalkerPosition(), glm::vec3(4.0f, 0.0f, -3.0f)),
              shop.agent->speed * kFrame + 0.01f);
    EXPECT_GT(shop.WalkUntilNear(shop.behindWall, 20 * 60), 0);
}

TEST(NavAgentTest, ObjectMovedByTheGameTakesItsAgentAlong) {
    NavShop shop;
    shop.agent->SetDestination(shop.behindWall);
    EngineLoop::RunFrames(shop.scene, 10);
    const glm::vec3 door{5.0f, 0.0f, 4.0f};
    // The agent stays enabled here, so it has to accept the new position rather than pull the
    // object back to its own.
    shop.walker->transform().SetPosition(door);
    EngineLoop::RunFrames(shop.scene, 1);
    EXPECT_LT(glm::distance(shop.WalkerPosition(), door), shop.agent->speed * kFrame + 0.01f);
    // From there the way to the goal is along the north side: it never goes back south.
    EXPECT_GT(shop.WalkUntilNear(shop.behindWall, 10 * 60, 0.15f,
                                 [&] { ASSERT_GT(shop.WalkerPosition().z, 0.5f); }),
              0);
}

TEST(NavAgentTest, DestinationOffTheMeshIsTheNearestPointOnIt) {
    NavShop shop;
    // Inside the wall, nearer its south face.
    ASSERT_TRUE(shop.agent->SetDestination({-3.0f, 0.5f, -0.1f}));
    // The goal moves about 0.5 south out of the wall and down to the floor, with x kept. The agent
    // reports that point, not the one asked for.
    const std::optional<glm::vec3> clamped = shop.agent->Destination();
    ASSERT_TRUE(clamped.has_value());
    EXPECT_NEAR(clamped->z, -0.6f, 0.15f);
    EXPECT_NEAR(clamped->x, -3.0f, 0.05f);
    EXPECT_NEAR(clamped->y, 0.0f, 1e-3f);
    EXPECT_GT(shop.WalkUntilNear(*clamped, 10 * 60, 0.03f), 0);

    Log::Capture capture;
    EXPECT_FALSE(shop.agent->SetDestination({NAN, 0.0f, 0.0f}));
    EXPECT_TRUE(capture.Contains("NavAgent on 'Walker': the destination is not finite"));
}

TEST(NavAgentTest, SpeedChangeMidWalkTakesEffectOnTheNextFrame) {
    NavShop shop;
    shop.agent->SetSpeed(1.0f);
    shop.agent->SetDestination({5.0f, 0.0f, -4.0f});
    EngineLoop::RunFrames(shop.scene, 30);
    // Speeds up, then slows down. Covering speed * kFrame within 5 percent in a single frame
    // leaves no room for a gradual ramp. The last value, 1.5, is what the refused -2 must leave in
    // place.
    for (const float speed : {4.0f, 1.5f}) {
        shop.agent->SetSpeed(speed);
        const glm::vec3 before = shop.WalkerPosition();
        EngineLoop::RunFrames(shop.scene, 1);
        EXPECT_NEAR(glm::distance(shop.WalkerPosition(), before), speed * kFrame, 0.05f * speed * kFrame);
    }
    Log::Capture capture;
    shop.agent->SetSpeed(-2.0f);
    EXPECT_FLOAT_EQ(shop.agent->speed, 1.5f);
    EXPECT_TRUE(capture.Contains("NavAgent on 'Walker': speed -2"));
}

// Customers and workers are copied from templates after the scene has loaded.
TEST(NavAgentTest, CopyOfATemplateKeepsItsFieldsAndJoinsTheCrowd) {
    RegisterEngineTypes();
    NavShop shop;
    GameObject& tmpl = shop.scene.CreateTemplate("Customer");
    NavAgent& source = tmpl.AddComponent<NavAgent>();
    source.speed = 2.0f;
    source.radius = 0.3f;
    source.angularSpeed = 90.0f;

    const glm::vec3 spawn{4.0f, 0.0f, -4.0f};
    GameObject& copy =
        shop.scene.Instantiate(*shop.scene.FindTemplate("Customer").Get(), spawn, glm::quat(1, 0, 0, 0));
    NavAgent* agent = copy.GetComponent<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    EXPECT_FLOAT_EQ(agent->radius, 0.3f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 90.0f);
    // Holds straight after Instantiate, with no frame run in between.
    ASSERT_TRUE(agent->IsOnMesh());
    ASSERT_TRUE(agent->SetDestination({4.0f, 0.0f, 4.0f}));
    EngineLoop::RunFrames(shop.scene, 30);
    // The copied speed has to drive the movement, not just sit in the field.
    EXPECT_NEAR(glm::length(agent->Velocity()), 2.0f, 0.1f);
    EXPECT_LT(glm::distance(shop.WalkerPosition(), shop.start), 1e-3f)
        << "the other agent has no destination";
}

}  // namespace
}  // namespace engine
