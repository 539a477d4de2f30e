#include "game/managers/drive_thru_customer_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "support/drive_thru_scene.h"

namespace game {
namespace {

class DriveThruCustomerManagerTest : public testing::DriveThruScene {};

// Before the counter is built no car comes however long the road waits; the unlock sends the
// first car on the very next late frame, from the spawn point and facing its way.
TEST_F(DriveThruCustomerManagerTest, NoCarUntilTheUnlockThenOneOnTheNextLateFrame) {
    Load(false);
    EXPECT_FALSE(manager->startSystem);
    Run(5);
    EXPECT_TRUE(Cars().empty());
    EXPECT_FLOAT_EQ(manager->curTimer, 0) << "the timer waits with the road";

    manager->startSystem = true;
    engine::EngineLoop::RunFrames(*scene, 1);
    ASSERT_EQ(Cars().size(), 1u);
    EXPECT_EQ(manager->cars.size(), 1u);
    engine::Transform& car = Cars()[0]->transform();
    EXPECT_NEAR(glm::distance(car.Position(), Spot("Road/Spawn")), 0, 1e-4f);
    EXPECT_NEAR(car.EulerAngles().y, 90, 1e-3f);
    EXPECT_FLOAT_EQ(manager->curTimer, manager->carSpawningDelay);
    EXPECT_EQ(car.Parent(), nullptr);
}

TEST_F(DriveThruCustomerManagerTest, StoredKeyStartsTheRoadAtLoad) {
    Load(true);
    EXPECT_TRUE(manager->startSystem);
    EXPECT_EQ(DriveThruCustomerManager::Instance(*scene), manager);
    engine::EngineLoop::RunFrames(*scene, 1);
    EXPECT_EQ(Cars().size(), 1u);
}

// With nobody serving, exactly maxCarsAllowed cars come: the first stops at the window, each of
// the others behind the one ahead, and the spawn timer stands still while the road is full.
TEST_F(DriveThruCustomerManagerTest, ThreeCarsQueueBehindEachOtherWithTheFirstAtTheWindow) {
    Load();
    ASSERT_TRUE(RunUntilQueued());
    float timer = manager->curTimer;
    Run(10);
    std::vector<CarProfile*> made = Cars();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FLOAT_EQ(manager->curTimer, timer);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager->cars[i].Get(), made[i]) << "listed in spawn order";
        EXPECT_EQ(made[i]->curSpeed, 0);
        EXPECT_TRUE(made[i]->turnTaken);
        EXPECT_NEAR(made[i]->transform().EulerAngles().y, 180, 0.01f);
    }
    EXPECT_TRUE(Waiting(made[0]));
    float window = Spot("Road/Window").z;
    EXPECT_GT(made[0]->transform().Position().z, window);
    EXPECT_LT(made[0]->transform().Position().z, window + 2);
    for (size_t i = 1; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->curState, CustomerState::ReachingCounter);
        EXPECT_FALSE(made[i]->hasReached);
        // Bumper to bumper: the gap between the cars is within the ray's length.
        float gap = made[i]->transform().Position().z - made[i - 1]->transform().Position().z - 2.2f;
        EXPECT_GT(gap, 0);
        EXPECT_LE(gap, made[i]->checkingDistance + 0.2f);
    }
}

// Serving the front car lets it go: it drives off and is removed at the road's end, the next car
// moves up to the window and a new car joins the back of the queue.
TEST_F(DriveThruCustomerManagerTest, ReleasedCarLeavesTheNextMovesUpAndANewOneComes) {
    Load();
    ASSERT_TRUE(RunUntilQueued());
    engine::Ref<CarProfile> first = manager->cars[0];
    engine::Ref<CarProfile> second = manager->cars[1];

    ShopEvents::Of(*scene).DriveThurCustomerServed();
    EXPECT_EQ(manager->cars.size(), 2u);
    EXPECT_EQ(manager->cars[0], second);
    EXPECT_FLOAT_EQ(first->curSpeed, first->moveSpeed);
    EXPECT_EQ(first->curState, CustomerState::IsWaitingToBeServed) << "a leaving car keeps its state";

    ASSERT_TRUE(RunUntil([&] { return Waiting(second.Get()); }, 5));
    float window = Spot("Road/Window").z;
    EXPECT_GT(second->transform().Position().z, window);
    EXPECT_LT(second->transform().Position().z, window + 2);
    ASSERT_TRUE(RunUntil([&] { return !first; }, 10)) << "removed at the road's end";
    ASSERT_TRUE(RunUntilQueued());
    EXPECT_EQ(Cars().size(), 3u);
    EXPECT_EQ(manager->cars[0], second);
}

// Letting go with no car on the road does nothing; a car removed while still listed gives its
// place to a new one instead of blocking the road.
TEST_F(DriveThruCustomerManagerTest, EmptyRoadReleaseDoesNothingAndARemovedCarFreesItsPlace) {
    Load(false);
    manager->SpawnNextCar();
    ShopEvents::Of(*scene).DriveThurCustomerServed();
    EXPECT_TRUE(manager->cars.empty());

    manager->startSystem = true;
    ASSERT_TRUE(RunUntilQueued());
    engine::Ref<CarProfile> last = manager->cars[2];
    scene->Destroy(last->gameObject());
    ASSERT_TRUE(RunUntil(
        [&] { return Cars().size() == 3 && manager->cars.size() == 3 && manager->cars[2] != last; }, 5));
    EXPECT_FALSE(last);
}

// A manager that is switched off no longer hears serves.
TEST_F(DriveThruCustomerManagerTest, DisabledManagerKeepsItsCars) {
    Load();
    ASSERT_TRUE(RunUntilQueued());
    manager->SetEnabled(false);
    ShopEvents::Of(*scene).DriveThurCustomerServed();
    EXPECT_EQ(manager->cars.size(), 3u);
    manager->SetEnabled(true);
    ShopEvents::Of(*scene).DriveThurCustomerServed();
    EXPECT_EQ(manager->cars.size(), 2u);
}

TEST_F(DriveThruCustomerManagerTest, TemplateWithoutACarIsRefusedOnceByName) {
    prefs->SetInt("HasCounterDriveThru", 1);
    engine::Scene& s = NewScene();
    engine::Log::Capture log;
    {
        auto build = s.Build();
        engine::GameObject& junk = s.CreateTemplate("Junk");
        engine::GameObject& spawn = s.CreateObject("Spawn");
        auto& m = s.CreateObject("Road").AddComponent<DriveThruCustomerManager>();
        m.carPrefab = engine::Prefab{junk};
        m.carSpawnPos = &spawn.transform();
        m.maxCarsAllowed = 3;
        m.carSpawningDelay = 1;
    }
    size_t objects = s.ObjectCount();
    engine::EngineLoop::RunSeconds(s, 5);
    EXPECT_EQ(s.ObjectCount(), objects) << "no copy was made";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Road: DriveThruCustomerManager.carPrefab"))
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_TRUE(log.Contains("\"Junk\""));
}

}  // namespace
}  // namespace game
