#include "engine/nav/nav_system.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/nav/nav_test_scene.h"

namespace engine {
namespace {

using test::NavShop;

// Unlocking a station puts a new obstacle in the shop: agents must walk round it from then on,
// and straight through once it is gone again.
TEST(NavSystemTest, ObstacleSwitchedOnAfterLoadIsWalkedAroundAndOffAgainIsNot) {
    NavShop shop;
    GameObject& shelf = shop.scene.CreateObject("Shelf");
    shelf.SetActive(false);
    shelf.transform().SetPosition({1.0f, 0.5f, -4.0f});
    shelf.transform().SetLocalScale({0.4f, 1.0f, 4.0f});
    const NavSurface& marker = shelf.AddComponent<NavSurface>();
    shelf.GetComponent<NavSurface>()->kind = NavSurfaceKind::Obstacle;
    shelf.SetActive(true);

    const glm::vec3 east{5.0f, 0.0f, -4.0f};
    shop.agent->SetDestination(east);
    ASSERT_GT(shop.WalkUntilNear(east, 20 * 60, 0.15f,
                                 [&] { ASSERT_FALSE(test::InsideFootprint(marker, shop.WalkerPosition())); }),
              0);

    shelf.SetActive(false);
    shop.agent->SetDestination(shop.start);
    EXPECT_GT(
        shop.WalkUntilNear(shop.start, 20 * 60, 0.15f, [&] { ASSERT_LT(shop.WalkerPosition().z, -3.5f); }),
        0);
}

TEST(NavSystemTest, SceneBuiltWithoutALoadNoticeBakesBeforeItsFirstFrame) {
    Scene scene;
    test::AddSurface(scene, "Floor", NavSurfaceKind::Floor, {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 12.0f});
    GameObject& walker = scene.CreateObject("Walker");
    NavAgent& agent = walker.AddComponent<NavAgent>();
    agent.SetDestination({3.0f, 0.0f, 0.0f});
    EngineLoop::RunFrames(scene, 3 * 60);
    EXPECT_LT(glm::distance(walker.transform().Position(), glm::vec3(3.0f, 0.0f, 0.0f)), 0.05f);
}

TEST(NavSystemTest, SceneWithoutFloorLogsItAndItsAgentsStandStill) {
    Scene scene;
    GameObject* walker;
    {
        auto build = scene.Build();
        test::AddSurface(scene, "Crate", NavSurfaceKind::Obstacle, {0, 0.5f, 0}, {1, 1, 1});
        walker = &scene.CreateObject("Walker");
        walker->transform().SetPosition({2.0f, 0.0f, 2.0f});
        walker->AddComponent<NavAgent>();
    }
    Log::Capture capture;
    scene.NotifyLoaded();
    EXPECT_TRUE(capture.Contains("no walkable floor"));
    NavAgent& agent = *walker->GetComponent<NavAgent>();
    EXPECT_FALSE(agent.IsOnMesh());
    agent.SetDestination({-2.0f, 0.0f, -2.0f});
    EngineLoop::RunFrames(scene, 30);
    EXPECT_EQ(walker->transform().Position(), glm::vec3(2.0f, 0.0f, 2.0f));
}

}  // namespace
}  // namespace engine
