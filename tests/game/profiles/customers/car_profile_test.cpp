#include "game/profiles/customers/car_profile.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "support/drive_thru_scene.h"

namespace game {
namespace {

class CarProfileTest : public testing::DriveThruScene {
protected:
    // Something on the cars' layer that a car's ray meets, standing across the road.
    engine::GameObject& MakeBlock(glm::vec3 at, glm::vec3 size) {
        engine::GameObject& o = scene->CreateObject("Block");
        o.SetLayer(2);
        o.transform().SetPosition(at);
        o.AddComponent<engine::Collider>().size = size;
        return o;
    }
    engine::GameObject& MakeMarker(const char* tag, glm::vec3 at) {
        engine::GameObject& o = scene->CreateObject(std::string(tag) + "Again");
        o.SetTag(tag);
        o.transform().SetPosition(at);
        auto& col = o.AddComponent<engine::Collider>();
        col.size = {3, 1, 0.5f};
        col.isTrigger = true;
        return o;
    }
    float X(const CarProfile& c) { return c.transform().Position().x; }
    float Z(const CarProfile& c) { return c.transform().Position().z; }
    float Yaw(const CarProfile& c) { return c.transform().EulerAngles().y; }
};

// A car still on its way stops while its ray meets something and drives on as soon as it is
// clear, then makes its turn and stops at the window.
TEST_F(CarProfileTest, ApproachingCarStopsWhileItsRayHitsAndRestartsWhenClear) {
    Load();
    manager->maxCarsAllowed = 1;
    engine::GameObject& block = MakeBlock({-8.5f, 0, 10}, {0.5f, 1, 3});
    Run(0.1);
    ASSERT_TRUE(RunUntil([&] { return Front() && Front()->curSpeed == 0; }, 3));
    CarProfile& car = *Front();
    float stoppedAt = X(car);
    EXPECT_LT(stoppedAt, -10.5f) << "the ray reaches the block before the car does";
    Run(2);
    EXPECT_FLOAT_EQ(X(car), stoppedAt);
    EXPECT_FALSE(car.turnTaken);

    block.SetActive(false);
    Run(0.05);
    EXPECT_FLOAT_EQ(car.curSpeed, car.moveSpeed);
    EXPECT_GT(X(car), stoppedAt);
    ASSERT_TRUE(RunUntil([&] { return Waiting(&car); }, 10));
    EXPECT_TRUE(car.turnTaken);
}

// The turn is a linear local rotation from 90 to -180 degrees over turnDelay, the short way
// (through 135), while the car keeps moving: it drives an arc.
TEST_F(CarProfileTest, TurnRotatesLinearlyTheShortWayOverTurnDelayOnTheMove) {
    Load();
    ASSERT_TRUE(RunUntil([&] { return Front() && Front()->turnTaken; }, 3));
    CarProfile& car = *Front();
    glm::vec3 start = car.transform().Position();
    EXPECT_NEAR(Yaw(car), 91.5f, 1.5f) << "the turn has just begun";
    Run(car.turnDelay / 2);
    EXPECT_NEAR(Yaw(car), 135, 6);
    Run(car.turnDelay / 2 + 0.05);
    EXPECT_NEAR(Yaw(car), 180, 1e-3f);
    glm::vec3 end = car.transform().Position();
    EXPECT_GT(end.x - start.x, 1) << "still driving along +x during the turn";
    EXPECT_LT(end.z - start.z, -1) << "and along -z towards its end";
}

// Once let go from the window, a car whose ray meets something stops for good: a clear ray does
// not start it again.
TEST_F(CarProfileTest, ReleasedCarThatHitsSomethingStaysStopped) {
    Load();
    manager->maxCarsAllowed = 1;
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    engine::Ref<CarProfile> car = manager->cars[0];
    engine::GameObject& block = MakeBlock({-7.7f, 0, -9}, {3, 1, 0.5f});
    manager->SpawnNextCar();
    ASSERT_TRUE(RunUntil([&] { return car->curSpeed == 0; }, 3));
    float stoppedAt = Z(*car);
    EXPECT_GT(stoppedAt, -9);
    block.SetActive(false);
    Run(3);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->curSpeed, 0);
    EXPECT_FLOAT_EQ(Z(*car), stoppedAt);
}

// A second window or turn marker on the way out is driven past: no stop, no turn; the car is
// removed at the road's end.
TEST_F(CarProfileTest, ReleasedCarNeitherStopsNorTurnsAgain) {
    Load();
    manager->maxCarsAllowed = 1;
    MakeMarker("CarTurn", {-7.7f, 0, -8});
    MakeMarker("CarPoint", {-7.7f, 0, -10});
    ASSERT_TRUE(RunUntil([&] { return Waiting(Front()); }, 10));
    engine::Ref<CarProfile> car = manager->cars[0];
    manager->SpawnNextCar();
    float lastZ = Z(*car);
    for (int step = 0; step < 100; ++step) {
        Run(0.05);
        if (!car) break;
        ASSERT_LT(Z(*car), lastZ);
        lastZ = Z(*car);
        ASSERT_FLOAT_EQ(car->curSpeed, car->moveSpeed) << "at z " << Z(*car);
        ASSERT_NEAR(Yaw(*car), 180, 1e-3f) << "at z " << Z(*car);
        // A second turn to the same heading would not show: look for its tween.
        ASSERT_EQ(engine::Tweens::Of(*scene).Kill(car->transform()), 0) << "at z " << Z(*car);
    }
    EXPECT_FALSE(car) << "removed at the road's end";
    EXPECT_LT(lastZ, -11);
}

// Each car shows one of its bodies, picked at random.
TEST_F(CarProfileTest, EachCarShowsOneRandomBody) {
    Load(false);
    engine::Prefab tmpl = scene->FindTemplate("Car");
    std::vector<CarProfile*> cars;
    for (int i = 0; i < 12; ++i)
        cars.push_back(scene->Instantiate(tmpl, {20.0f * static_cast<float>(i), 0, 40}, glm::quat(1, 0, 0, 0))
                           .GetComponent<CarProfile>());
    engine::EngineLoop::RunFrames(*scene, 1);
    std::set<int> picks;
    for (CarProfile* car : cars) {
        int shown = 0;
        for (size_t i = 0; i < car->graphics.size(); ++i) {
            EXPECT_EQ(car->graphics[i]->transform().Parent(), &car->transform()) << "the copy's own body";
            if (car->graphics[i]->ActiveSelf()) {
                ++shown;
                picks.insert(static_cast<int>(i));
            }
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(car->curState, CustomerState::ReachingCounter);
        EXPECT_FLOAT_EQ(car->curSpeed, car->moveSpeed);
    }
    EXPECT_GT(picks.size(), 1u);
}

}  // namespace
}  // namespace game
