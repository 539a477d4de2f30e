/*
 * Moves bodies in and out of a door's trigger and checks the door's open flag and the angle of its
 * hinge. Each test starts from a scene built in SetUp, with the trigger and the door on one object
 * and the hinge on another. A test teleports a body with Place and then calls Run, since the flag
 * and the angle are read after simulated time has passed.
 */
#include "game/helpers/door_helper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/engine_loop.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class DoorHelperTest : public testing::GameFixture {
protected:
    void SetUp() override {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        engine::GameObject& doorway = s.CreateObject("Doorway");
        auto& trigger = doorway.AddComponent<engine::Collider>();
        trigger.size = {2, 1, 2};
        trigger.isTrigger = true;
        // The hinge is its own object, so swinging it leaves the trigger where it is.
        pivot = &s.CreateObject("Hinge").transform();
        door = &doorway.AddComponent<DoorHelper>();
        door->doorPivot = *pivot;
        door->openingDelay = 0.2f;
        door->openingAngle = 90;
        door->closingAngle = 0;
        first = &Walker("Baker", "Mover");
        second = &Walker("Customer", "Mover");
        stranger = &Walker("Crate", "");
    }
    // Kinematic bodies meet triggers; they start far from the door.
    engine::GameObject& Walker(const char* name, const char* tag) {
        engine::GameObject& o = scene->CreateObject(name);
        o.SetTag(tag);
        o.transform().SetPosition({20, 0, 0});
        o.AddComponent<engine::RigidBody>().isKinematic = true;
        o.AddComponent<engine::Collider>().shape = engine::ShapeKind::Circle;
        return o;
    }
    void Place(engine::GameObject& o, glm::vec3 at) { o.transform().SetPosition(at); }
    // Steps of 0.02 s: Run(0.1) is about 5 steps and Run(0.2) about 10, the length of one full
    // swing.
    void Run(double seconds) { engine::EngineLoop::RunSeconds(*scene, seconds, 0.02f); }
    float Angle() const { return pivot->LocalEulerAngles().y; }

    engine::Transform* pivot = nullptr;
    DoorHelper* door = nullptr;
    engine::GameObject* first = nullptr;
    engine::GameObject* second = nullptr;
    engine::GameObject* stranger = nullptr;
};

// The door does not count who is inside: the first mover out shuts it on the second.
TEST_F(DoorHelperTest, TwoMoversThroughOneDoorShutItWhenTheFirstLeaves) {
    Run(0.1);
    Place(*first, {0, 0, 0});
    Run(0.1);
    EXPECT_TRUE(door->isOpened);
    // With the 0.1 s already run this makes 0.3 s, which leaves 0.1 s beyond openingDelay for the
    // entry to be noticed.
    Run(0.2);
    EXPECT_NEAR(Angle(), 90, 0.5f) << "swung open in openingDelay";

    Place(*second, {0.3f, 0, 0});
    Run(0.1);
    EXPECT_TRUE(door->isOpened) << "a mover entering an open door changes nothing";
    Place(*first, {20, 0, 0});
    Run(0.1);
    EXPECT_FALSE(door->isOpened) << "shut with the second still inside";
    Run(0.2);
    EXPECT_NEAR(std::fabs(Angle()), 0, 0.5f);

    Place(*second, {20, 0, 5});
    Run(0.1);
    EXPECT_FALSE(door->isOpened);
    EXPECT_NEAR(std::fabs(Angle()), 0, 0.5f) << "leaving a shut door changes nothing";
}

TEST_F(DoorHelperTest, ABodyWithoutTheMoverTagNeverMovesTheDoor) {
    Place(*stranger, {0, 0, 0});
    Run(0.3);
    EXPECT_FALSE(door->isOpened);
    EXPECT_NEAR(std::fabs(Angle()), 0, 1e-3f);
    // The stranger is still inside when the mover opens the door, so its exit below is a real one
    // from an open door.
    Place(*first, {0, 0, 0});
    Run(0.1);
    Place(*stranger, {20, 0, 0});
    Run(0.3);
    EXPECT_TRUE(door->isOpened) << "the stranger leaving does not shut it";
    EXPECT_NEAR(Angle(), 90, 0.5f);
}

}  // namespace
}  // namespace game
